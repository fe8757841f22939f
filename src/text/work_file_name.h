// File names built from a registration number typed by the operator: the one place that
// decides which numbers a file name can safely hold. The tank table, the calibration record
// and the protocol all go through it, so nothing typed can write outside the work folders.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lot5 {

// The status line's text for a registration number that cannot name a file.
inline constexpr const char* kMsgBadRegistrationNumber = "Ошибка! Неправильно введен гос.номер";

// The file name prefixes and extensions of the three work folders.
// The box for a work file that cannot be written, worded as the one for the settings file.
inline std::string MsgCannotOpenFile(const std::string& fileName) {
  return "Файл " + fileName + " не удается открыть";
}

inline constexpr const char* kTankFilePrefix = "T_";
inline constexpr const char* kTankFileExtension = ".tar";
inline constexpr const char* kCalibrationFilePrefix = "K_";
inline constexpr const char* kCalibrationFileExtension = ".klb";
inline constexpr const char* kProtocolFilePrefix = "P_";
inline constexpr const char* kProtocolFileExtension = ".txt";

// False for a number (UTF-8) that holds a path separator ('/' or '\'), a control character
// (C0, DEL or C1), one of < > : " | ? *, a character Windows-1251 lacks, or nothing but dots. The empty number is safe: its
// file name is just prefix and extension.
bool IsSafeRegistrationNumber(std::string_view number);

// The number without the spaces around it: what the edits show once left, and what names files.
std::string TrimmedRegistrationNumber(std::string_view number);

// True when the number holds Latin capitals that look like the Cyrillic letters of Russian
// numbers (A B E K M H O P C T Y X) and no other Latin letter: a number typed on the wrong
// keyboard layout, which would name another file than its Cyrillic spelling. A number with
// other Latin letters is taken to be a foreign one.
bool HasLatinLookalikes(std::string_view number);
// The number with those Latin capitals replaced by their Cyrillic twins (UTF-8).
std::string CyrillicSpelling(std::string_view number);
// The question put before a number with Latin lookalikes is written anywhere; Yes converts it.
inline constexpr const char* kQuestionLatinLetters =
    "В гос. номере есть латинские буквы. Заменить их русскими?";

// folder + prefix + number + extension, the folder ending in '/', the number without the
// spaces around it; nullopt when the number is not safe (see IsSafeRegistrationNumber).
std::optional<std::string> WorkFileName(std::string_view folder, std::string_view prefix,
                                        std::string_view number, std::string_view extension);

}  // namespace lot5
