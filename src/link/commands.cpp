#include "link/commands.h"

#include <array>

namespace lot5 {

namespace {
// clang-format off
constexpr std::array<TCommandInfo, 20> kCommands{{
    // code                     L   req  retry drop   only as answer
    {cmd::Ack1,                 2,  -1,  10,   true,  false},
    {cmd::Identity,             5,  -1,  10,   true,  false},
    {cmd::SetAddress,           2,   1,   4,   true,  true},
    {cmd::SetOutputForm,        2,   1,  10,   true,  false},
    {cmd::ReadParameters,      19,   0,  10,   true,  false},
    {cmd::Reading,              6,  -1,  10,   true,  false},
    {cmd::StartPolling,         6,   0,  10,   true,  false},
    {cmd::Ack8,                 2,  -1,  10,   true,  false},
    {cmd::Ack9,                 2,  -1,  10,   true,  false},
    {cmd::WriteFullFrequency,   2,   2,  10,   true,  true},
    {cmd::WriteEmptyFrequency,  2,   2,  10,   true,  true},
    {cmd::Ack13,                2,  -1,  10,   true,  false},
    {cmd::Ack14,                2,  -1,  10,   true,  false},
    {cmd::Access,               2,   2,  10,   true,  false},
    {cmd::SetPollMode,          2,   1,  10,   true,  false},
    {cmd::WriteTablePoint,      2,   6,  10,   true,  true},
    {cmd::TableWrite,           2,   1,  10,   false, true},
    {cmd::SetCodeRange,         2,   1,  10,   true,  false},
    {cmd::SetAveraging,         2,   1,  10,   true,  false},
    {cmd::Ack31,                2,  -1,  10,   true,  false},
}};
// clang-format on
}  // namespace

const TCommandInfo* FindCommand(uint8_t code) {
  for (const TCommandInfo& c : kCommands) {
    if (c.Code == code) return &c;
  }
  return nullptr;
}

}  // namespace lot5
