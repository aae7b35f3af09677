/*
 * Converts a CP1251 number field into UTF-8 text for display.
 */
#include "workstation/screen_text.h"

namespace lumora {

std::string ScreenNumber(const NumberText& number) {
  return lamp::Cp1251FieldToUtf8(number);
}

}  // namespace lumora
