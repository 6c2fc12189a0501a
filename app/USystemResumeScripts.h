#pragma once
// The two scripts of the resume notice, run in the page.

// Installs, once per document, the page's listener for `pcSystemResume`, which finds
// the front end's communication module and calls its handleSystemResume. The host
// runs it at the creation of every top-level document.
extern const char* const kSystemResumeListenerScript;

// Raises `pcSystemResume` on window (through ExecuteScript, on each wake-up).
extern const char* const kSystemResumeDispatchScript;
