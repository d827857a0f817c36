#include "ui/value_list.h"

#include "textio/blanks.h"
#include "textio/number_format.h"
#include "ui/popup_menu.h"

namespace tembrix {

ValueList::ValueList(std::string_view text, int fields) : fields_(static_cast<std::size_t>(fields) + 1) {
    splitList(text, fields_);
}

const std::string& ValueList::text(int field) const { return fields_.at(static_cast<std::size_t>(field)); }

float ValueList::number(int field) const { return numberValue(text(field)); }

void ValueList::set(int field, std::string text) {
    std::string& old = fields_.at(static_cast<std::size_t>(field));
    if (old == text) return;
    old = std::move(text);
    changed_ = true;
}

std::string ValueList::joined() const {
    std::string list;
    for (std::size_t i = 1; i < fields_.size(); ++i) {
        list += withoutTrailingBlanks(fields_[i]);
        list += '@';
    }
    return list;
}

}  // namespace tembrix
