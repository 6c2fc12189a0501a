#pragma once
// The two scripts of the resume notice, run in the page through ExecuteScript.

// Installs, once per document, the page's listener for `pcSystemResume`, which finds
// the front end's communication module and calls its handleSystemResume.
extern const char* const kSystemResumeListenerScript;

// Raises `pcSystemResume` on window.
extern const char* const kSystemResumeDispatchScript;
