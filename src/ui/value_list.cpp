#include "ui/value_list.h"

#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {

ValueList::ValueList(std::string_view text, int fields) : fields_(static_cast<std::size_t>(fields) + 1) {
    splitList(text, fields_);
}

const std::string& ValueList::text(int field) const { return fields_.at(static_cast<std::size_t>(field)); }

float ValueList::number(int field) const { return numberValue(text(field)); }

}  // namespace tembrix
