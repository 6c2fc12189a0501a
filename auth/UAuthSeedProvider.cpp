#include "auth/UAuthSeedProvider.h"

#include "auth/AuthText.h"
#include "auth/UAntiDebug.h"
#include "bridge/UJsonWriter.h"
#include "platform/DebugOutput.h"

namespace {

constexpr size_t kSeedLength = 45;

void SeedLine(std::string_view text) { Platform::OutputDebugLine(std::string("[AUTH_SEED_PROVIDER] ").append(text)); }

}  // namespace

bool IsValidSeed(const std::string& seed) {
  // In UTF-8 a code unit from 32 to 126 is one byte of that value, and anything else
  // holds a byte outside that range, so the bytes can be tested directly.
  if (seed.size() != kSeedLength) return false;
  for (const char c : seed) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) return false;
  }
  return true;
}

std::string BuildSeedReply(const std::string& requestId) {
  TJsonWriter reply;
  reply.BeginObject().AddString("type", "auth_seed_response").AddString("requestId", requestId);
  if (!IsEnvironmentSafe()) {
    reply.AddBool("ok", false).AddString("error", "seed_invalid");
    SeedLine("安全环境检测未通过");
    return reply.EndObject().Take();
  }
  std::string seed;
  const TWipeGuard wipe({&seed}, {});
  seed = BuildAuthSeed();
  // Room for the whole reply at once (every byte escaped at worst): a buffer that grew
  // after the seed went in would leave a copy of it behind in freed memory. The poster
  // wipes the reply once it is sent.
  reply.Reserve(reply.Text().size() + 6 * seed.size() + 64);
  if (IsValidSeed(seed)) {
    reply.AddBool("ok", true).AddString("seed", seed);
    SeedLine("种子生成成功");
  } else {
    reply.AddBool("ok", false).AddString("error", "seed_invalid");
    SeedLine("种子校验失败");
  }
  return reply.EndObject().Take();
}
