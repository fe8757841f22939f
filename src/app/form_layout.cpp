#include "app/form.h"

namespace lot5 {

void TForm1::DesignLayout() {}

}  // namespace lot5
