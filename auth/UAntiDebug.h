#pragma once
// The gate and the hygiene shared by the authentication operations: the environment
// check, and wiping of every secret and every value derived from one.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// True when the process runs free of a debugger (Windows) or tracer (Linux).
bool IsEnvironmentSafe();

// Overwrites the text's storage with zeros (a write the compiler cannot drop), then
// leaves the text empty with its storage released.
void WipeString(std::string& text);

// The same for a byte array.
void WipeBytes(std::vector<uint8_t>& bytes);

// Wipes the values it names when its scope ends, on success and on failure alike.
class TWipeGuard {
 public:
  TWipeGuard(std::initializer_list<std::string*> texts, std::initializer_list<std::vector<uint8_t>*> bytes)
      : FTexts(texts), FBytes(bytes) {}
  ~TWipeGuard() {
    for (std::string* text : FTexts) WipeString(*text);
    for (std::vector<uint8_t>* array : FBytes) WipeBytes(*array);
  }
  TWipeGuard(const TWipeGuard&) = delete;
  TWipeGuard& operator=(const TWipeGuard&) = delete;

 private:
  std::vector<std::string*> FTexts;
  std::vector<std::vector<uint8_t>*> FBytes;
};

// Test seam: while an instance lives, IsEnvironmentSafe reports false, as it does with
// a debugger attached. It can only make the check stricter, never let it pass.
class TForceUnsafeEnvironment {
 public:
  TForceUnsafeEnvironment();
  ~TForceUnsafeEnvironment();
  TForceUnsafeEnvironment(const TForceUnsafeEnvironment&) = delete;
  TForceUnsafeEnvironment& operator=(const TForceUnsafeEnvironment&) = delete;
};
