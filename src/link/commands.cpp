/*
 * Holds the command table and the three ways into it: a lookup that may fail, a lookup that must
 * succeed, and a walk over all entries. Ranks 1 to 8 are each used once; they put the new address
 * first, F1 ahead of F2 and the parameter read last. Codes with request payload -1 have rank 0 and
 * appear only so that their answers are recognised. L leaves out the three leading frame bytes, so
 * the parameters' 19 means a frame of 22.
 */
#include "link/commands.h"

#include <array>
#include <stdexcept>

namespace lot5 {

namespace {
using enum TPayloadFrom;
using enum TFollow;
// The array size below must equal the number of rows: with a row too few, the zeroed spare entry
// would match code 0 and carry a null Name.
constexpr auto kAnswer = TResponseTimer::ResponseTimeout;
// Used by StartPolling alone, with 3000 ms where the other commands have 300.
constexpr auto kStream = TResponseTimer::StreamWatchdog;

// clang-format off
constexpr std::array<TCommandInfo, 20> kCommands{{
  // code                     name                       L  req  payload   rank timer   ms   t/o ref drop   only   clears follow
  {cmd::Ack1,                "подтверждение 1",          2, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::Identity,            "идентификатор",            5, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::SetAddress,          "новый номер",              2,  1, Operator,  1, kAnswer, 300,  5,  4, true,  true,  true,  AddressSet},
  {cmd::SetOutputForm,       "форма выдачи",             2,  1, Operator,  2, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::ReadParameters,      "чтение параметров",       19,  0, None,      8, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::Reading,             "показание",                6, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::StartPolling,        "поток показаний",          6,  0, None,      0, kStream, 3000, 5, 10, true,  false, false, ReadParameters},
  {cmd::Ack8,                "подтверждение 8",          2, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::Ack9,                "подтверждение 9",          2, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::WriteFullFrequency,  "запись F2",                2,  2, Operator,  7, kAnswer, 300,  5, 10, true,  true,  false, FrequenciesWritten},
  {cmd::WriteEmptyFrequency, "запись F1",                2,  2, Operator,  6, kAnswer, 300,  5, 10, true,  true,  true,  AskFullFrequency},
  {cmd::Ack13,               "подтверждение 13",         2, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::Ack14,               "подтверждение 14",         2, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::Access,              "код доступа",              2,  2, Link,      0, kAnswer, 300,  5, 10, true,  false, true,  ContinueAfterAccess},
  {cmd::SetPollMode,         "режим опроса",             2,  1, Link,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::WriteTablePoint,     "строка таблицы",           2,  6, Link,      0, kAnswer, 300,  5, 10, true,  true,  false, NextTableRow},
  {cmd::TableWrite,          "запись таблицы",           2,  1, Link,      5, kAnswer, 300,  5, 10, false, true,  false, TableWriteStep},
  {cmd::SetCodeRange,        "диапазон кода",            2,  1, Operator,  3, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
  {cmd::SetAveraging,        "период усреднения",        2,  1, Operator,  4, kAnswer, 300,  5, 10, true,  false, false, ReadParametersAndReread},
  {cmd::Ack31,               "подтверждение 31",         2, -1, None,      0, kAnswer, 300,  5, 10, true,  false, false, ReadParameters},
}};
// clang-format on
}  // namespace

const TCommandInfo* FindCommand(uint8_t code) {
  // The first match wins, so a second row with the same code would never be found. The pointer
  // refers to static data and stays valid.
  for (const TCommandInfo& c : kCommands) {
    if (c.Code == code) return &c;
  }
  return nullptr;
}

const TCommandInfo& Command(uint8_t code) {
  const TCommandInfo* c = FindCommand(code);
  // For codes the program chooses itself. A byte taken from the line belongs in FindCommand, where
  // an unknown code gives null instead of an exception.
  if (c == nullptr) throw std::logic_error("command outside the table");
  return *c;
}

// Entries come in table order, not by rank, so a scheduler has to compare Rank itself and pass
// over the zeros.
TCommandTable Commands() {
  return {kCommands.data(), kCommands.data() + kCommands.size()};
}

}  // namespace lot5
