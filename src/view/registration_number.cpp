#include "view/registration_number.h"

#include "text/work_file_name.h"

namespace lot5 {

std::string SettledRegistrationNumber(std::string_view typed, IDialogs& dialogs) {
  std::string number = TrimmedRegistrationNumber(typed);
  // A number that cannot name a file is refused by its writer, without a question.
  if (IsSafeRegistrationNumber(number) && HasLatinLookalikes(number) &&
      dialogs.AskYesNo("ВНИМАНИЕ!", kQuestionLatinLetters)) {
    number = CyrillicSpelling(number);
  }
  return number;
}

}  // namespace lot5
