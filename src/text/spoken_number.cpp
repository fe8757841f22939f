#include "text/spoken_number.h"

namespace lot5 {

namespace {

const char* const kUnits[] = {
    "",           "один",        "два",        "три",          "четыре",
    "пять",       "шесть",       "семь",       "восемь",       "девять",
    "десять",     "одиннадцать", "двенадцать", "тринадцать",   "четырнадцать",
    "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char* const kTens[] = {"",          "",           "двадцать",  "тридцать",    "сорок",
                             "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char* const kHundreds[] = {"",        "сто",      "двести",  "триста",    "четыреста",
                                 "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

void Append(std::string& out, const std::string& word) {
  if (word.empty()) return;
  if (!out.empty()) out += ' ';
  out += word;
}

// 1..999; `feminine` for thousands ("одна тысяча", "две тысячи").
std::string Hundreds(int n, bool feminine) {
  std::string out;
  Append(out, kHundreds[n / 100]);
  const int rest = n % 100;
  if (rest < 20) {
    if (feminine && rest == 1) {
      Append(out, "одна");
    } else if (feminine && rest == 2) {
      Append(out, "две");
    } else {
      Append(out, kUnits[rest]);
    }
    return out;
  }
  Append(out, kTens[rest / 10]);
  const int unit = rest % 10;
  Append(out, feminine && unit == 1 ? "одна" : feminine && unit == 2 ? "две" : kUnits[unit]);
  return out;
}

// The form of a noun after n: one, two to four, five and more.
const char* Form(long long n, const char* one, const char* few, const char* many) {
  const long long last2 = n % 100, last = n % 10;
  if (last2 >= 11 && last2 <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

}  // namespace

std::string NumberWords(long long n) {
  if (n < 0) return "минус " + NumberWords(-n);
  if (n == 0) return "ноль";
  if (n > 999999) return std::to_string(n);
  std::string out;
  const int thousands = static_cast<int>(n / 1000);
  if (thousands > 1) Append(out, Hundreds(thousands, true));
  if (thousands > 0) {
    Append(out, Form(thousands, "тысяча", "тысячи", "тысяч"));
  }
  Append(out, Hundreds(static_cast<int>(n % 1000), false));
  return out;
}

std::string SpokenPoint(int number, int litres) {
  return "Точка " + NumberWords(number) + ", " + NumberWords(litres) + " " +
         Form(litres < 0 ? -static_cast<long long>(litres) : litres, "литр", "литра", "литров");
}

}  // namespace lot5
