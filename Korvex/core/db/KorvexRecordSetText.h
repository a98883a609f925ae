#pragma once
// What the record set's three files share: KorvexRecordSet.cpp opens the
// query and reads its rows, KorvexRecordSetQuery.cpp builds its text from the
// parts, KorvexRecordSetFormat.cpp writes its values in their display forms.
// Only for them.

#include <optional>
#include <string>

namespace KorvexRecordSetText {

// A name without its table ("SEASON.K" gives "K"), without blanks around it.
std::string Unqualified(const std::string& name);
// The number a text holds, in the C locale, when it holds nothing else.
std::optional<double> ParseNumber(const std::string& text);

}  // namespace KorvexRecordSetText

using KorvexRecordSetText::ParseNumber;
using KorvexRecordSetText::Unqualified;
