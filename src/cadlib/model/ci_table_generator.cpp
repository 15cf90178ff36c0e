#include "cadlib/model/ci_table_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cadlib/base/ci_fast_cast.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {

namespace {

constexpr const char* kTableBlockMark = "*TciTbl";
constexpr double kMaxCells = 1e6;

bool SameBorder(const TciCellBorderParam& a, const TciCellBorderParam& b) {
  return a.Visible == b.Visible && a.LineWeight == b.LineWeight && a.Color.Active == b.Color.Active &&
         a.Color.Color == b.Color.Color;
}

// The margins of the cells' boxes: the table's own, else its style's.
void CellMargins(const TciDXFAcadTable& t, const TciDXFAcadTableStyle* style, double& h, double& v) {
  h = style && !(t.OwnMargins & 1) ? style->HorzCellMargin : t.HorzCellMargin;
  v = style && !(t.OwnMargins & 2) ? style->VertCellMargin : t.VertCellMargin;
}

// What a cell shows, `text` starting as its own: 1 its field's value (the
// cached value of the child the field names, or its own text without one),
// 0 its own text (no field, or a handle naming none), -1 nothing (a field
// whose code names no child by "_FldIdx").
int ShownText(const TciDXFFieldList* fields, const TciAcadTableCell& k, std::string& text) {
  text = k.Text;
  const TciDXFField* f = k.FieldHandle != 0 && fields ? fields->FindField(k.FieldHandle) : nullptr;
  if (!f) return 0;
  if (f->FieldCode.find("_FldIdx") == std::string::npos) return -1;
  std::string shown;
  if (FieldDisplayText(*f, shown)) text = shown;
  return 1;
}

/// The text of a cell: in the cell's box less the margins, its attachment
/// on the box's point of the same name.
TciDXFMText* CellText(const TciAcadTableCell& k, const std::string& text, const TFRect& cell, double hMargin,
                      double vMargin, TciDXFConverter* conv) {
  auto* m = new TciDXFMText;
  m->SetConverter(conv);
  // A word wider than its cell is cut, not run past the border.
  m->Hyphenation = true;
  m->Text = text;
  m->Height = k.TextHeight;
  m->StyleName = k.TextStyle;
  m->SetColorCAD(k.TextColor);
  m->Rotation = k.Rotation;
  const int a = k.Alignment >= 1 && k.Alignment <= 9 ? k.Alignment : 1;
  m->Attach = uint8_t(a);
  const double left = cell.Left + hMargin, right = cell.Right - hMargin;
  const double top = cell.Top - vMargin, bottom = cell.Bottom + vMargin;
  m->Width = std::max(right - left, 0.0);
  const int column = (a - 1) % 3, row = (a - 1) / 3;
  m->Point = {column == 0 ? left : column == 1 ? (left + right) / 2 : right,
              row == 0 ? top : row == 1 ? (top + bottom) / 2 : bottom, 0};
  return m;
}

/// The cosine and sine of the angle of the table's direction in the XY
/// plane: (1, 0) for a direction without one (zero or not finite).
std::pair<double, double> DirectionTurn(const TciDXFAcadTable& t) {
  const double x = t.Direction.X, y = t.Direction.Y, r = std::hypot(x, y);
  if (!std::isfinite(r) || r < 1e-12) return {1, 0};
  return {x / r, y / r};
}

/// A generated entity turned about the block's origin from the table's X
/// onto its direction.
void Turn(TciDXFEntity* e, const std::pair<double, double>& turn) {
  const double c = turn.first, s = turn.second;
  if (c == 1 && s == 0) return;
  auto at = [c, s](TFPoint& p) { p = {p.X * c - p.Y * s, p.X * s + p.Y * c, p.Z}; };
  if (auto* l = dynamic_cast<TciDXFLine*>(e)) {
    at(l->Point);
    at(l->Point1);
  } else if (auto* f = dynamic_cast<TciDXFSolid*>(e)) {
    at(f->Point);
    at(f->Point1);
    at(f->Point2);
    at(f->Point3);
  } else if (auto* m = dynamic_cast<TciDXFMText*>(e)) {
    at(m->Point);
    m->Rotation += std::atan2(s, c) * 180 / M_PI;
  }
}

/// One generation: the grid's base cells and the block being filled.
class TGenerator {
 public:
  TGenerator(TciDXFAcadTable* t, TciDXFConverter* conv, TciDXFBlock* block)
      : t_(t), conv_(conv), fields_(FindFieldList(conv)), block_(block), rows_(t->GetNumRows()), cols_(t->GetNumCols()) {
    owner_.assign(std::size_t(rows_) * std::size_t(cols_), -1);
    x_.assign(std::size_t(cols_) + 1, 0.0);
    y_.assign(std::size_t(rows_) + 1, 0.0);
    for (int c = 0; c < cols_; ++c) x_[std::size_t(c) + 1] = x_[std::size_t(c)] + t->GetColWidth(c);
    for (int r = 0; r < rows_; ++r) y_[std::size_t(r) + 1] = y_[std::size_t(r)] - t->GetRowHeight(r);
    // Each cell's base cell: a merged range belongs to its top-left cell.
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        if (owner_[Index(r, c)] >= 0) continue;
        owner_[Index(r, c)] = int(Index(r, c));
        const TciAcadTableCell* k = t_->FindCell(c, r);
        const int w = k ? std::max(k->MergedWidth, 1) : 1, h = k ? std::max(k->MergedHeight, 1) : 1;
        for (int rr = r; rr < std::min(rows_, r + h); ++rr)
          for (int cc = c; cc < std::min(cols_, c + w); ++cc)
            if (owner_[Index(rr, cc)] < 0) owner_[Index(rr, cc)] = int(Index(r, c));
      }
    // Each base cell the table holds as the table shows it, in its table
    // style. The cells it does not hold (most of a large grid) are each one
    // of the few empty cells their place in the grid makes (`Empty`).
    style_ = TableStyleOf(t, conv);
    CellMargins(*t, style_, hMargin_, vMargin_);
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        if (owner_[Index(r, c)] != int(Index(r, c))) continue;
        const TciAcadTableCell* k = t_->FindCell(c, r);
        if (!k) continue;
        int r2 = r, c2 = c;
        RangeEnd(r, c, r2, c2);
        styled_.emplace(Index(r, c), StyledCell(*t, *k, c, r, c2, r2, style_));
      }
  }

  void Run() {
    std::vector<TciDXFEntity*> fills, texts, borders;
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        if (owner_[Index(r, c)] != int(Index(r, c))) continue;
        if (!t_->FindCell(c, r)) continue;
        const TciAcadTableCell* k = &styled_.at(Index(r, c));
        const TFRect box = MergedRect(r, c);
        if (k->BkColorOn) {
          auto* s = Make<TciDXFSolid>();
          s->Point = {box.Left, box.Top, 0};
          s->Point1 = {box.Right, box.Top, 0};
          s->Point2 = {box.Left, box.Bottom, 0};
          s->Point3 = {box.Right, box.Bottom, 0};
          s->SetColorCAD(k->FillColor);
          fills.push_back(s);
        }
        std::string text;
        const int shown = ShownText(fields_, *k, text);
        if (shown > 0 || (shown == 0 && k->IsText && !k->Text.empty()))
          texts.push_back(CellText(*k, text, box, hMargin_, vMargin_, conv_));
      }
    Borders(true, borders);
    Borders(false, borders);
    const std::pair<double, double> turn = DirectionTurn(*t_);
    for (auto* list : {&fills, &texts, &borders})
      for (TciDXFEntity* e : *list) {
        Turn(e, turn);
        conv_->Loads(e);
        if (block_->AddEntity(e) < 0) delete e;
      }
  }

 private:
  std::size_t Index(int r, int c) const { return std::size_t(r) * std::size_t(cols_) + std::size_t(c); }

  template <class T>
  T* Make() {
    auto* e = new T;
    e->SetConverter(conv_);
    return e;
  }

  void RangeEnd(int r, int c, int& r2, int& c2) const {
    r2 = r, c2 = c;
    const int own = int(Index(r, c));
    while (r2 + 1 < rows_ && owner_[Index(r2 + 1, c)] == own) ++r2;
    while (c2 + 1 < cols_ && owner_[Index(r, c2 + 1)] == own) ++c2;
  }

  TFRect MergedRect(int r, int c) const {
    int r2 = r, c2 = c;
    RangeEnd(r, c, r2, c2);
    TFRect box;
    box.Left = x_[std::size_t(c)];
    box.Right = x_[std::size_t(c2) + 1];
    box.Top = y_[std::size_t(r)];
    box.Bottom = y_[std::size_t(r2) + 1];
    return box;
  }

  /// The border one grid line takes between the cells before and after
  /// it; `inside` when both belong to one merged range (no line).
  struct TSegment {
    const TciCellBorderParam* Border = nullptr;
    bool Inside = false;
  };

  const TciCellBorderParam& BorderOf(int r, int c, int which) {
    const std::size_t base = std::size_t(owner_[Index(r, c)]);
    const auto it = styled_.find(base);
    const TciAcadTableCell& k = it != styled_.end() ? it->second : Empty(int(base / std::size_t(cols_)), int(base % std::size_t(cols_)));
    return k.Borders[std::size_t(which)];
  }

  /// A cell the table does not hold, styled: it is a range of its own, and
  /// its style depends only on its row's kind (title, header, data) and on
  /// which edges of the grid it is at.
  const TciAcadTableCell& Empty(int r, int c) {
    const std::size_t kind = std::size_t(std::min(r, 2)) * 8 + (r >= rows_ - 1 ? 4 : 0) + (c <= 0 ? 2 : 0) +
                             (c >= cols_ - 1 ? 1 : 0);
    std::optional<TciAcadTableCell>& k = empty_[kind];
    if (!k) k = StyledCell(*t_, TciAcadTableCell{}, c, r, c, r, style_);
    return *k;
  }

  /// The lines of one direction: level (the rows' top 5 and bottom 2
  /// borders) or upright (the columns' left 4 and right 1).
  void Borders(bool level, std::vector<TciDXFEntity*>& out) {
    const int lines = (level ? rows_ : cols_) + 1, along = level ? cols_ : rows_;
    const int lead = level ? 5 : 4, trail = level ? 2 : 1;
    for (int g = 0; g < lines; ++g) {
      std::vector<TSegment> segs(static_cast<std::size_t>(along));
      for (int q = 0; q < along; ++q) {
        auto cellAt = [&](int p) { return level ? std::pair{p, q} : std::pair{q, p}; };
        TSegment& s = segs[std::size_t(q)];
        if (g == 0) {
          auto [r, c] = cellAt(0);
          s.Border = &BorderOf(r, c, lead);
        } else if (g == lines - 1) {
          auto [r, c] = cellAt(g - 1);
          s.Border = &BorderOf(r, c, trail);
        } else {
          auto [r0, c0] = cellAt(g - 1);
          auto [r1, c1] = cellAt(g);
          s.Inside = owner_[Index(r0, c0)] == owner_[Index(r1, c1)];
          const TciCellBorderParam& after = BorderOf(r1, c1, lead);
          const TciCellBorderParam& before = BorderOf(r0, c0, trail);
          s.Border = !after.Visible && before.Visible ? &before : &after;
        }
      }
      // Runs of equal borders become one line; inside a merged range none.
      const double at = level ? y_[std::size_t(g)] : x_[std::size_t(g)];
      int q = 0;
      while (q < along) {
        if (segs[std::size_t(q)].Inside) {
          ++q;
          continue;
        }
        int end = q + 1;
        while (end < along && !segs[std::size_t(end)].Inside &&
               SameBorder(*segs[std::size_t(end)].Border, *segs[std::size_t(q)].Border))
          ++end;
        const double from = level ? x_[std::size_t(q)] : y_[std::size_t(q)];
        const double to = level ? x_[std::size_t(end)] : y_[std::size_t(end)];
        auto* l = Make<TciDXFLine>();
        l->Point = level ? TFPoint{from, at, 0} : TFPoint{at, from, 0};
        l->Point1 = level ? TFPoint{to, at, 0} : TFPoint{at, to, 0};
        const TciCellBorderParam& b = *segs[std::size_t(q)].Border;
        if (b.Visible) {
          l->SetColorCAD(b.Color);
          l->SetLineWeight(b.LineWeight);
        } else {
          // An invisible border stays a grid line on the layer that does
          // not plot.
          l->SetLayer(conv_->LayerByName("DEFPOINTS"));
          l->SetColorCAD(MakeColorCAD(acIndexColor, 8));
        }
        out.push_back(l);
        q = end;
      }
    }
  }

  TciDXFAcadTable* t_;
  TciDXFConverter* conv_;
  const TciDXFFieldList* fields_;
  TciDXFBlock* block_;
  int rows_, cols_;
  std::vector<int> owner_;
  std::vector<double> x_, y_;
  const TciDXFAcadTableStyle* style_ = nullptr;
  std::unordered_map<std::size_t, TciAcadTableCell> styled_;  // by the index of a base cell
  std::array<std::optional<TciAcadTableCell>, 24> empty_;     // by `Empty`'s kind of place
  double hMargin_ = 0, vMargin_ = 0;
};

void CollectTables(TciDXFEntity* e, std::vector<TciDXFAcadTable*>& out) {
  std::vector<TciDXFEntity*> stack{e};
  while (!stack.empty()) {
    TciDXFEntity* cur = stack.back();
    stack.pop_back();
    if (auto* t = FastCast<TciDXFAcadTable>(cur)) {
      out.push_back(t);
      continue;
    }
    if (cur->IsInsert()) continue;
    for (int i = cur->GetCount() - 1; i >= 0; --i)
      if (TciDXFEntity* c = cur->GetEntity(i)) stack.push_back(c);
  }
}

}  // namespace

TciDXFAcadTableStyle* TableStyleOf(const TciDXFAcadTable* t, const TciDXFConverter* conv) {
  return t ? FindTableStyle(conv, t->TableStyleHandle) : nullptr;
}

TciAcadTableCell StyledCell(const TciDXFAcadTable& t, const TciAcadTableCell& cell, int col, int row, int col2,
                            int row2, const TciDXFAcadTableStyle* style) {
  TciAcadTableCell k = cell;
  if (!style) return k;
  const TciAcadTableCellStyle& s = style->GetCellStyle(row == 0 ? cttTitle : row == 1 ? cttHeader : cttData);
  const uint8_t own = cell.PropInit;
  if (!(own & cpAlignment)) k.Alignment = s.CellAlignment;
  if (!(own & cpBkColorOn)) k.BkColorOn = s.BkColorOn;
  // A cell style without a text style leaves the cell the one it holds
  // (the one passed down to it, `SetStyle`).
  if (!(own & cpTextStyle) && s.TextStyle) k.TextStyle = s.TextStyle->GetName();
  if (!(own & cpTextColor)) k.TextColor = s.TextColor;
  if (!(own & cpFillColor)) k.FillColor = s.FillColor;
  if (!(own & cpDataType)) k.DataType = s.DataType;
  if (!(own & cpUnitType)) k.UnitType = s.UnitType;
  if (!(cell.OwnValues & 0x20)) k.TextHeight = s.TextHeight;
  // The style's borders: 0 top, 1 inside level, 2 bottom, 3 left, 4 inside
  // upright, 5 right (the order of its groups).
  const int last = t.GetNumRows() - 1, lastCol = t.GetNumCols() - 1;
  const std::pair<int, int> edges[] = {
      {5, row <= 0 ? 0 : 1}, {2, row2 >= last ? 2 : 1}, {4, col <= 0 ? 3 : 4}, {1, col2 >= lastCol ? 5 : 4}};
  for (const auto& [b, from] : edges) {
    const TciCellBorderParam& sb = s.Borders[std::size_t(from)];
    TciCellBorderParam& kb = k.Borders[std::size_t(b)];
    if (!(cell.OwnValues & CellBorderBit(0, b))) kb.Color = sb.Color;
    if (!(cell.OwnValues & CellBorderBit(1, b))) kb.LineWeight = sb.LineWeight;
    if (!(cell.OwnValues & CellBorderBit(2, b))) kb.Visible = sb.Visible;
  }
  return k;
}

bool IsTableBlockInternal(const TciDXFAcadTable* t) {
  return t && (!t->GetBlock() || t->GetBlock()->GetName().rfind(kTableBlockMark, 0) == 0);
}

TciDXFBlock* GenerateTableBlock(TciDXFAcadTable* t, TciDXFConverter* conv, bool loadTable) {
  if (!t || !conv || !IsTableBlockInternal(t)) return nullptr;
  // A grid beyond a million cells is no table a file can fill: it is not
  // drawn rather than taking the memory of its counts.
  if (t->GetNumRows() <= 0 || t->GetNumCols() <= 0 ||
      double(t->GetNumRows()) * double(t->GetNumCols()) > kMaxCells)
    return nullptr;
  TciDXFBlock* block = t->GetBlock();
  if (block) {
    block->Clear(true);
  } else {
    std::string name;
    for (int n = 1; n < 1 << 30 && name.empty(); ++n)
      if (!conv->BlockByName(kTableBlockMark + std::to_string(n)))
        name = kTableBlockMark + std::to_string(n);
    if (name.empty() || !(block = conv->AddBlock(name))) return nullptr;
    if (!t->SetBlock(block)) return nullptr;
  }
  block->SetFlags(1);
  block->BasePoint = {0, 0, 0};
  TGenerator(t, conv, block).Run();
  t->BlockGenerated = true;
  conv->LoadBlock(block);
  if (loadTable) conv->Loads(t);
  return block;
}

TciDXFMText* GenerateCellText(TciDXFAcadTable* t, TciDXFConverter* conv, int col, int row) {
  TciCellRange g;
  if (!t || !conv || !t->GetBaseCellRange(col, row, g)) return nullptr;
  const TciDXFAcadTableStyle* style = TableStyleOf(t, conv);
  const TciAcadTableCell* k = t->FindCell(g.Left, g.Top);
  const TciAcadTableCell cell = StyledCell(*t, k ? *k : TciAcadTableCell{}, g.Left, g.Top, g.Right, g.Bottom, style);
  // A field that names no child leaves the block without the cell's text;
  // asked for, the cell gives its own.
  std::string text;
  ShownText(FindFieldList(conv), cell, text);
  double h = 0, v = 0;
  CellMargins(*t, style, h, v);
  TciDXFMText* m = CellText(cell, text, t->GetMergedRect(g.Left, g.Top), h, v, conv);
  Turn(m, DirectionTurn(*t));
  conv->Loads(m);
  return m;
}

int GenerateMissingTableBlocks(TciDXFConverter* conv) {
  if (!conv || !conv->Blocks()) return 0;
  std::vector<TciDXFAcadTable*> tables;
  CollectTables(conv->Blocks(), tables);
  int n = 0;
  for (TciDXFAcadTable* t : tables)
    if (!t->BlockGenerated && GenerateTableBlock(t, conv)) ++n;
  return n;
}

}  // namespace cadlib
