/*
 * Follows one buffer of a TSecretBytes by its address through a move and a wipe.
 */
#include "common/SecretBytes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool AllZero(const uint8_t* bytes, size_t size) { return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; }); }

TEST(SecretBytesTest, MovingHandsTheBufferOverAndWipeZeroesIt) {
  const uint8_t secret[] = {1, 2, 3, 4, 5, 6, 7, 8};
  TSecretBytes holder(secret);
  const uint8_t* storage = holder.Data();
  {
    TSecretBytes moved(std::move(holder));
    EXPECT_EQ(holder.Size(), 0u);
    EXPECT_EQ(moved.Data(), storage);  // the buffer moved, no copy was made
    moved.Wipe();
    // Checked inside the block, while moved still owns the memory that storage points to.
    EXPECT_TRUE(AllZero(storage, sizeof secret));
  }
}

}  // namespace
