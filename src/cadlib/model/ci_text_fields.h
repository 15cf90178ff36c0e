#pragma once
// Fields shown by texts: a text, attribute or multi-line text whose
// extension dictionary holds an "ACAD_FIELD" dictionary shows the field
// named there "TEXT" (its code, each "%<\_FldIdx n>%" in it standing for
// the cached value of the field's child n).
#include <string>

namespace cadlib {

class TciDXFConverter;
class TciDXFField;

/// The text a text field shows: its code with every "%<\_FldIdx n>%"
/// replaced by the cached value (group 301) of child n. False, leaving
/// `text` as it was, when the code names no child this way, or names one
/// that is missing or has no such value.
bool FieldCodeText(const TciDXFField& field, std::string& text);

/// Before the OBJECTS section is arranged (its dictionaries are still
/// there): every text of the drawing whose extension dictionary names an
/// "ACAD_FIELD" dictionary with a "TEXT" entry takes that entry's handle
/// as its `FieldHandle`.
void LinkTextFields(TciDXFConverter* conv);

/// Once the field list is complete: every text with a field of the list
/// shows the field's text (`FieldCodeText`) instead of its own; the answer
/// is the number of texts changed. A handle naming no field, or a field
/// without a text, leaves the text as the file gives it.
int ApplyTextFields(TciDXFConverter* conv);

}  // namespace cadlib
