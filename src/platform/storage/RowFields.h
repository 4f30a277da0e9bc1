#pragma once

// How a table's fields are written once and used three times. Each table has one list of its fields,
//   #define VEXA_FIELDS_Ventas(X) X(Number, NumeroTransaccion, "LONG") X(Text, PinSecreto, "STRING(20)
//   secret")
// (kind of C++ member, field name without prefix, the field's layout as the dictionary reads it), and that
// list gives the row struct its members (VEXA_ROW_MEMBER), the row its mapping to a Record (Rows.cpp) and the
// dictionary its fields (Dictionary.cpp). Adding a field to a table is one line in its list (and a new layout
// version in the dictionary, so that vexa.db files of the older layout get the column).
//
// Kinds: Text (STRING, CSTRING) is QString; Number (BYTE, SHORT, LONG, DATE, TIME, DECIMAL) is qint64, a
// DECIMAL scaled by 10^p; Numbers (a field with DIM(n)) is a QVector of n such values. A kind that does not
// fit its layout does not compile.

#include "platform/storage/Storage.h"

#include <QString>
#include <QVector>
#include <QtGlobal>
#include <string_view>
#include <type_traits>

namespace vexa::storage::rowfield {

using Text = QString;
using Number = qint64;
using Numbers = QVector<qint64>;

// n of "... DIM(n)"; 0 when the layout has no DIM.
constexpr int dimOf(std::string_view layout) {
    const std::size_t at = layout.find("DIM(");
    if (at == std::string_view::npos)
        return 0;
    int n = 0;
    for (std::size_t i = at + 4; i < layout.size() && layout[i] >= '0' && layout[i] <= '9'; ++i)
        n = n * 10 + (layout[i] - '0');
    return n;
}

constexpr bool isTextLayout(std::string_view layout) {
    return layout.starts_with("STRING(") || layout.starts_with("CSTRING(");
}

template <class Kind> constexpr bool fits(std::string_view layout) {
    if constexpr (std::is_same_v<Kind, Text>)
        return isTextLayout(layout) && dimOf(layout) == 0;
    else if constexpr (std::is_same_v<Kind, Numbers>)
        return !isTextLayout(layout) && dimOf(layout) > 0;
    else
        return !isTextLayout(layout) && dimOf(layout) == 0;
}

static_assert(dimOf("DECIMAL(11,2) DIM(12)") == 12 && dimOf("LONG") == 0);
static_assert(fits<Text>("CSTRING(256)") && fits<Number>("DECIMAL(7,2)") && fits<Numbers>("LONG DIM(12)"));
static_assert(!fits<Text>("LONG") && !fits<Number>("STRING(20)") && !fits<Number>("LONG DIM(12)"));

// The empty value of a member: an empty text, 0, or n zeros.
template <class Kind> Kind initial(std::string_view layout) {
    if constexpr (std::is_same_v<Kind, Numbers>)
        return Numbers(dimOf(layout));
    else
        return Kind{};
}

} // namespace vexa::storage::rowfield

// One member of a row struct, for a field list.
#define VEXA_ROW_MEMBER(kind, name, layout)                                                                  \
    ::vexa::storage::rowfield::kind name =                                                                   \
        ::vexa::storage::rowfield::initial<::vexa::storage::rowfield::kind>(layout);                         \
    static_assert(::vexa::storage::rowfield::fits<::vexa::storage::rowfield::kind>(layout),                  \
                  #name ": the member's kind does not fit the layout " layout);

// The field list as the dictionary reads it: "Name LAYOUT;Name LAYOUT;...".
#define VEXA_FIELD_TEXT(kind, name, layout) #name " " layout ";"
