#pragma once
// The main routine of a test program whose tests need a private bus in the place of
// one of the desktop's buses: the bus is up and named before anything connects to it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ui/Forms.h"
#include "tests/platform/linux/PrivateBus.h"

namespace TestSupport {

// addressVariable: DBUS_SYSTEM_BUS_ADDRESS or DBUS_SESSION_BUS_ADDRESS. bus points at
// the private bus while the tests run.
inline int RunTestsOnPrivateBus(int argc, char** argv, const char* addressVariable, TPrivateBus*& bus) {
  ::testing::InitGoogleTest(&argc, argv);
  TPrivateBus privateBus;
  if (privateBus.Address().empty()) {
    std::fprintf(stderr, "dbus-daemon did not start\n");
    return 1;
  }
  bus = &privateBus;
  setenv(addressVariable, privateBus.Address().c_str(), 1);
  Ui::Application->Initialize();
  const int status = RUN_ALL_TESTS();
  bus = nullptr;
  return status;
}

}  // namespace TestSupport
