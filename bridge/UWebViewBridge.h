#pragma once
// The host's single entry for requests of the web front end.

#include <span>
#include <string>
#include <string_view>

// Parses one message text, dispatches it by its `type` and gives back whether it was
// handled. `reply` holds the reply text, or is empty when the message was not handled
// (not JSON, not an object, unknown type, or a failure that left a handler).
bool HandleBridgeMessage(const std::string& message, std::string& reply);
// The same for a message the caller gives up: it is parsed in place, so that a request
// of many megabytes costs no second copy of its text.
bool HandleBridgeMessage(std::string&& message, std::string& reply);

// While a request is handled: the bytes of one of its strings, writable, when the string
// lies in the request's own text (parsed in place); empty otherwise. A handler may
// decode such a string over itself once it needs it no more.
std::span<char> WritableRequestText(std::string_view part);
