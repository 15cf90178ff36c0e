#include "cadlib/ci_table_styles.h"

#include <algorithm>

#include "cadlib/ci_styles.h"

namespace cadlib {

namespace {
const TClassInfo kTableStyle{"TciDXFAcadTableStyle", TciDXFDictionaryItem::StaticClass()};

std::string TrimText(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
}  // namespace

TClass TciDXFAcadTableStyle::StaticClass() { return &kTableStyle; }

TciAcadTableCellStyle& TciDXFAcadTableStyle::GetCellStyle(int type) {
  return cells_[type >= 0 && type < 3 ? std::size_t(type) : 0];
}

const TciAcadTableCellStyle& TciDXFAcadTableStyle::GetCellStyle(int type) const {
  return cells_[type >= 0 && type < 3 ? std::size_t(type) : 0];
}

TciDXFAcadTableStyle::~TciDXFAcadTableStyle() {
  for (TciDXFStyle* st : watched_) st->RemoveReference(this);
}

void TciDXFAcadTableStyle::SetCellTextStyle(int type, TciDXFStyle* style) {
  GetCellStyle(type).TextStyle = style;
  if (style && std::find(watched_.begin(), watched_.end(), style) == watched_.end()) {
    style->AddReference(this);
    watched_.push_back(style);
  }
}

void TciDXFAcadTableStyle::RemoveReferenceNotification(TciDXFEntity* gone) {
  TciDXFDictionaryItem::RemoveReferenceNotification(gone);
  for (TciAcadTableCellStyle& c : cells_)
    if (c.TextStyle.Get() == gone) c.TextStyle.Forget();
  watched_.erase(std::remove(watched_.begin(), watched_.end(), gone), watched_.end());
}

void TciDXFAcadTableStyle::LoadedInternal(TciDXFConverter* conv) {
  TciDXFDictionaryItem::LoadedInternal(conv);
  if (!conv) return;
  for (int i = 0; i < 3; ++i)
    if (!cells_[std::size_t(i)].TextStyle) SetCellTextStyle(i, conv->StyleByName("STANDARD"));
}

TciDXFAcadTableStyle* FindTableStyle(const TciDXFConverter* conv, uint64_t handle) {
  TciDXFSection* objects = conv ? conv->Objects() : nullptr;
  TciDXFEntity* styles = objects && handle != 0 ? objects->FindEntByName("TABLESTYLES") : nullptr;
  for (int i = 0; styles && i < styles->GetCount(); ++i)
    if (auto* s = dynamic_cast<TciDXFAcadTableStyle*>(styles->GetEntity(i)); s && s->GetHandle() == handle)
      return s;
  return nullptr;
}

bool TciTableStyleGroupReader::Read(TciDXFAcadTableStyle& s, TciDXFConverter* conv, int code,
                                    const std::string& text, int32_t integer, double real) {
  // A cell group before the first 7 group starts the data cell style, and
  // that 7 then goes on to the title; the style's own groups (margins,
  // flow, suppression) leave the order as it is.
  const bool cellGroup = code == 62 || code == 63 || (code >= 64 && code <= 69) || code == 90 || code == 91 ||
                         code == 140 || code == 170 || (code >= 274 && code <= 279) || code == 283 ||
                         (code >= 284 && code <= 289);
  if (current_ == 255 && cellGroup) current_ = 0;
  // Cell groups after a fourth 7 group belong to no cell style.
  TciAcadTableCellStyle& c = current_ == 255 ? s.GetCellStyle(0) : current_ < 3 ? s.GetCellStyle(current_) : extra_;
  const auto index = [](int32_t v) { return MakeColorCAD(acIndexColor, uint32_t(v)); };
  switch (code) {
    case 7:
      if (current_ < 3 || current_ == 255) current_ = uint8_t(current_ + 1);
      if (conv && current_ < 3) s.SetCellTextStyle(current_, conv->StyleByName(TrimText(text)));
      return true;
    case 40: s.HorzCellMargin = real; return true;
    case 41: s.VertCellMargin = real; return true;
    case 62: c.TextColor = index(integer); return true;
    case 63: c.FillColor = index(integer); return true;
    case 70: s.FlowDirection = integer; return true;
    case 71: s.Flags = integer; return true;
    case 90: c.DataType = integer; return true;
    case 91: c.UnitType = integer; return true;
    case 140: c.TextHeight = real; return true;
    case 170: c.CellAlignment = integer; return true;
    case 280: s.TitleSuppressed = integer == 1; return true;
    case 281: s.HeaderSuppressed = integer == 1; return true;
    case 283: c.BkColorOn = integer == 1; return true;
    default: break;
  }
  if (code >= 64 && code <= 69) c.Borders[std::size_t(code - 64)].Color = index(integer);
  else if (code >= 274 && code <= 279)
    c.Borders[std::size_t(code - 274)].LineWeight = integer > 0 ? integer / 100.0 : integer;
  else if (code >= 284 && code <= 289) c.Borders[std::size_t(code - 284)].Visible = integer == 1;
  else return false;
  return true;
}

}  // namespace cadlib
