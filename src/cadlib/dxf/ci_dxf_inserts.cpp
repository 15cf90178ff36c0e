// The DXF reader's block references (inserts, multiple inserts, ACAD
// tables) and viewports.
#include "cadlib/dxf/ci_dxf_reader_internal.h"

namespace cadlib {
namespace dxf {

class TdxfInsert : public TdxfEntity {
 public:
  TdxfInsert() { reals[1] = reals[2] = reals[3] = 1; }
  // Extended data of an insert made by another application: after its
  // name (1001), a 1070 announces a DXF code and the next item gives its
  // value; the class name (1000 while nothing is announced) and the type
  // (announced as 70) choose a registered class to read it as.
  void ReadProperty() override {
    const int c = R().Code();
    if (c < 1000) {
      TdxfEntity::ReadProperty();
      return;
    }
    auto data = [this]() -> TciCADExtendedData& {
      if (!ext_) ext_ = std::make_unique<TciCADExtendedData>();
      return *ext_;
    };
    auto in = [this](int a, int b) { return pending_ >= a && pending_ <= b; };
    switch (c) {
      case 1001: app_ = Upper(R().GetString()); break;
      case 1000:
        if (pending_ == 0) className_ = Upper(R().GetString());
        else if (in(470, 474)) data().AddString(int16_t(pending_), R().GetString(), 1000);
        break;
      case 1070: {
        const int v = R().GetInt();
        if (in(60, 69) || in(71, 74)) {
          data().AddByte(int16_t(pending_), uint8_t(v), 1070);
          pending_ = 0;
        } else if (pending_ == 70) {
          type_ = v;
          pending_ = 0;
        } else {
          pending_ = v;
        }
        break;
      }
      case 1071:
        if (in(440, 448)) data().AddInt(int16_t(pending_), int32_t(R().GetInt()), 1071);
        break;
      case 1040:
        if (in(120, 127)) data().AddSingle(int16_t(pending_), float(R().GetFloat()), 1040);
        else if (in(130, 131)) data().AddDouble(int16_t(pending_), R().GetFloat(), 1040);
        break;
      case 1010:
      case 1020:
      case 1030: {
        const bool two = in(16, 19);
        if (!in(10, 15) && !two) break;
        TciCADExtendedData& d = data();
        if (c == 1010 || d.GetDataCount() == 0) {
          if (two) d.AddPoint2D(int16_t(pending_), {0, 0}, 1010);
          else d.AddPoint(int16_t(pending_), {0, 0, 0}, 1010);
        }
        const int last = d.GetDataCount() - 1;
        const double v = R().GetFloat();
        if (d.GetDataType(last) == edtF2DPoint) {
          if (c == 1030) {
            d.ChangeType(last, edtF3DPoint);
          } else {
            TF2DPoint p;
            d.GetDataPoint2D(last, p);
            (c == 1010 ? p.X : p.Y) = v;
            d.SetDataPoint2D(last, p);
            break;
          }
        }
        TFPoint p;
        d.GetDataPoint(last, p);
        (c == 1010 ? p.X : c == 1020 ? p.Y : p.Z) = v;
        d.SetDataPoint(last, p);
        break;
      }
      case 1005:
      case 1041:
      case 1042:
        break;
      default:
        TdxfEntity::ReadProperty();
    }
  }
  void Commit() override {
    // An insert of an application named in the file's last comment whose
    // data names a class of the registry becomes an entity of that class
    // (its values are the insert's, set below).
    if (ext_ && !app_.empty() && className_ == cnstGroupTypeName[2] && entity &&
        entity->ClassType() == TciDXFInsert::StaticClass() &&
        R().GetComment().find(app_) != std::string::npos) {
      if (TciDXFEntity* e = CreateRegEntity(className_, type_, R().Converter(), ext_.get())) {
        if (auto* ins = dynamic_cast<TciDXFInsert*>(e)) ins->SetBlock(nullptr);  // the file's block is its
        delete entity;
        entity = e;
      }
    }
    // Columns (70) or rows (71) beyond one: a multiple insert.
    const int cols = Int(70), rows = Int(71);
    if ((cols > 1 || rows > 1) && entity && entity->ClassType() == TciDXFInsert::StaticClass()) {
      auto* m = new TciCADMInsert;
      m->SetConverter(R().Converter());
      m->SetNumCols(cols);
      m->SetNumRows(rows);
      m->ColSpacing = Real(44);
      m->RowSpacing = Real(45);
      delete entity;
      entity = m;
    }
    TdxfEntity::Commit();
    auto* ins = dynamic_cast<TciDXFInsert*>(entity);
    if (!ins) return;
    ins->SetBlockName(Trim(strings[2]));
    ins->Point = points[0];
    ins->Scale = {Real(41), Real(42), Real(43)};
    ins->SetAngle(Real(50));
    ins->SetExtrusion(extrusion);
    // Its extension dictionary may hold a clip (read with the objects).
    if (xdict && handle && ins->ClassType() == TciDXFInsert::StaticClass())
      R().NoteClippable(handle, xdict, Trim(strings[2]));
  }

 private:
  std::string app_, className_;
  int type_ = 0, pending_ = 0;
  std::unique_ptr<TciCADExtendedData> ext_;
};

// ---- objects

// ACAD_TABLE: the insert of the table's block and the grid of cells, read
// in the file's order: sizes, override flags, row heights, column widths,
// then the cells row by row, each opened by 171.
class TdxfAcadTable : public TdxfInsert {
 public:
  void ReadProperty() override {
    auto* t = dynamic_cast<TciDXFAcadTable*>(entity);
    if (!t) {
      TdxfInsert::ReadProperty();
      return;
    }
    const int c = R().Code();
    auto cell = [&]() { return t->GetCell(col_, row_); };
    auto index = [&]() { return MakeColorCAD(acIndexColor, uint32_t(R().GetInt())); };
    TciAcadTableCell* k = nullptr;
    // A cell's value (2007 and later: from "CELL_VALUE" to "ACVALUE_END")
    // has groups of its own that name other things outside it (90 the
    // table's flags, 140 the text height ...). A text cell without a text
    // of its own takes the value's text, or the text the value shows. A
    // value of a kind (90 not 0) gives the cell its data type and unit (94);
    // an empty one leaves both to the table style.
    if (c == 301 && R().GetString() == "CELL_VALUE") {
      inValue_ = true;
      valueType_ = valueUnit_ = 0;
      valueText_.clear();
      shownText_.clear();
      return;
    }
    if (inValue_) {
      if (c == 90) valueType_ = R().GetInt();
      else if (c == 94) valueUnit_ = R().GetInt();
      else if (c == 1 || c == 2 || c == 3) valueText_ += R().GetString();
      else if (c == 302) shownText_ += R().GetString();
      else if (c == 304) {
        inValue_ = false;
        if (!(k = cell())) return;
        if (k->IsText && k->Text.empty()) k->Text = valueType_ == 4 ? valueText_ : shownText_;
        if (valueType_ != 0) {
          k->DataType = valueType_;
          k->UnitType = valueUnit_;
          k->PropInit |= cpDataType | cpUnitType;
        }
      }
      return;
    }
    switch (c) {
      case 1: case 3: if ((k = cell())) k->Text += R().GetString(); return;
      case 7: if ((k = cell())) k->TextStyle = Trim(R().GetString()), k->PropInit |= cpTextStyle; return;
      case 40: t->HorzCellMargin = R().GetFloat(), t->OwnMargins |= 1; return;
      case 41: t->VertCellMargin = R().GetFloat(), t->OwnMargins |= 2; return;
      case 63:
        if ((k = cell())) {
          // A fill colour turns the background on unless it is 7.
          k->FillColor = index();
          k->PropInit |= cpFillColor;
          if (!(k->PropInit & cpBkColorOn)) k->BkColorOn = k->FillColor.Color != 7, k->PropInit |= cpBkColorOn;
        }
        return;
      case 64: if ((k = cell())) k->TextColor = index(), k->PropInit |= cpTextColor; return;
      case 65: case 66: case 67: case 68: case 69:
        if ((k = cell())) k->Borders[std::size_t(c - 64)].Color = index(), k->OwnValues |= CellBorderBit(0, c - 64);
        return;
      case 70: t->FlowDirection = R().GetInt(); return;
      case 90: t->TableFlags = R().GetInt(); return;
      case 91: if (!widthsDone_) t->SetNumRows(R().GetInt()); return;
      case 92: if (subclass_ && !widthsDone_) t->SetNumCols(R().GetInt()); return;
      case 93: case 94: case 95: case 96:
        if (!widthsDone_) t->OverrideFlags = uint8_t(t->OverrideFlags | ((R().GetInt() & 0xFF) << (c - 93)));
        return;
      case 100: subclass_ = R().GetString() == "AcDbTable"; return;
      case 140: if ((k = cell())) k->TextHeight = R().GetFloat(), k->OwnValues |= 0x20; return;
      case 141:
        t->SetRowHeight(row_, R().GetFloat());
        if (++row_ >= t->GetNumRows()) row_ = 0;
        return;
      case 142:
        t->SetColWidth(col_, R().GetFloat());
        if (++col_ >= t->GetNumCols()) col_ = -1, widthsDone_ = true;
        return;
      case 144: if ((k = cell())) k->BlockScale = float(R().GetFloat()); return;
      case 145: if ((k = cell())) k->Rotation = float(R().GetFloat()); return;
      case 170: if ((k = cell())) k->Alignment = R().GetInt(), k->PropInit |= cpAlignment; return;
      case 171:
        if (++col_ >= t->GetNumCols()) col_ = 0, ++row_;
        if ((k = cell())) k->IsText = R().GetInt() == 1;
        return;
      case 172: if ((k = cell())) k->Flags = R().GetInt(); return;
      case 173: if ((k = cell())) k->MergedValue = R().GetInt(); return;
      case 174: if ((k = cell())) k->AutoFit = R().GetInt() == 1; return;
      case 175: if ((k = cell())) k->MergedWidth = R().GetInt(); return;
      case 176: if ((k = cell())) k->MergedHeight = R().GetInt(); return;
      case 177: if ((k = cell())) k->OverrideFlag = R().GetInt(); return;
      case 178: if ((k = cell())) k->VirtualEdge = R().GetInt() == 1; return;
      case 179: if ((k = cell())) k->NumAttdefs = R().GetInt(); return;
      case 280: t->TitleSuppressed = R().GetInt() == 1; return;
      case 281: t->HeaderSuppressed = R().GetInt() == 1; return;
      case 283: if ((k = cell())) k->BkColorOn = R().GetInt() == 1, k->PropInit |= cpBkColorOn; return;
      case 300: if ((k = cell())) k->AttdefValue = R().GetString(); return;
      case 331: if ((k = cell())) k->AttdefHandle = uint64_t(R().GetHandle()); return;
      case 340: if ((k = cell())) k->BlockRecordHandle = uint64_t(R().GetHandle()); return;
      case 342: t->TableStyleHandle = uint64_t(R().GetHandle()); return;
      case 343: t->BlockRecordHandle = uint64_t(R().GetHandle()); return;
      case 344: if ((k = cell())) k->FieldHandle = uint64_t(R().GetHandle()); return;
      default: break;
    }
    if (c >= 274 && c <= 279) {
      if ((k = cell())) {
        const int v = R().GetInt();
        k->Borders[std::size_t(c - 274)].LineWeight = v > 0 ? v / 100.0 : v;
        k->OwnValues |= CellBorderBit(1, c - 274);
      }
      return;
    }
    if (c >= 284 && c <= 289) {
      if ((k = cell())) k->Borders[std::size_t(c - 284)].Visible = R().GetInt() == 1, k->OwnValues |= CellBorderBit(2, c - 284);
      return;
    }
    TdxfInsert::ReadProperty();
  }
  void Commit() override {
    TdxfInsert::Commit();
    hasChildren = false;
    if (auto* t = dynamic_cast<TciDXFAcadTable*>(entity)) t->Direction = points[1];
  }

 private:
  int col_ = 0, row_ = 0;
  bool widthsDone_ = false, subclass_ = false, inValue_ = false;
  int valueType_ = 0, valueUnit_ = 0;
  std::string valueText_, shownText_;
};

// VIEWPORT: the window on paper and the model view it shows; old files
// give the view in "ACAD" extended data.
class TdxfViewport : public TdxfEntity {
 public:
  TdxfViewport() {
    ints[8] = ints[9] = 1;  // 68 status, 69 identifier
    points[6].Z = 1;        // view direction
  }
  void ReadProperty() override {
    TdxfEntity::ReadProperty();
    auto* v = dynamic_cast<TciDXFViewport*>(entity);
    if (!v) return;
    switch (R().Code()) {
      case 45: viewGiven_ = true; break;
      case 90: v->SetFlags(R().GetInt()); break;
      case 331:
      case 341: v->FrozenLayers.push_back(uint64_t(R().GetHandle())); break;
      case 340: v->BoundaryHandle = uint64_t(R().GetHandle()); break;
      case 1001:
        v->AppName = R().GetString();
        acad_ = v->AppName == "ACAD";
        break;
      case 1003:
        if (acad_)
          if (TciDXFLayer* l = R().Converter()->LayerByName(R().GetString())) {
            R().Converter()->SetHandle(l);
            v->FrozenLayers.push_back(l->GetHandle());
          }
        break;
      case 1010:
      case 1020:
      case 1030:
        if (acad_ && xPoints_ < 6) {
          TFPoint& p = points[xPoints_ < 3 ? 7 : 6];
          (xPoints_ % 3 == 0 ? p.X : xPoints_ % 3 == 1 ? p.Y : p.Z) = R().GetFloat();
          ++xPoints_;
        }
        break;
      case 1040:
        if (acad_ && xReals_ < 4) {
          double* slots[] = {&reals[11], &reals[5], &points[2].X, &points[2].Y};
          viewGiven_ = viewGiven_ || xReals_ == 1;
          *slots[xReals_++] = R().GetFloat();
        }
        break;
      default: break;
    }
  }
  void Commit() override {
    TdxfEntity::Commit();
    auto* v = dynamic_cast<TciDXFViewport*>(entity);
    if (!v) return;
    v->PSpaceCenter = points[0];
    v->Point = points[0];
    v->MSpaceCenter = points[2];
    v->ViewDirection = points[6];
    v->ViewTarget = points[7];
    v->PSpaceWidth = Real(40);
    v->PSpaceHeight = Real(41);
    v->FrontClipPlane = float(Real(43));
    v->BackClipPlane = float(Real(44));
    v->MSpaceHeight = Real(45);
    v->ViewTwistAngle = float(Real(51));
    v->StatusField = Int(68);
    v->ThisID = Int(69);
    // A window whose view the file does not give (no view height, neither
    // as a group nor in "ACAD" data) cannot show the model where it
    // belongs: it is kept turned off.
    if (!viewGiven_) v->SetTurnsOff(true);
  }

 private:
  bool viewGiven_ = false;
  bool acad_ = false;
  int xPoints_ = 0, xReals_ = 0;
};

// The makers the table of object names takes.
template std::unique_ptr<TdxfObject> Make<TdxfInsert>();
template std::unique_ptr<TdxfObject> Make<TdxfAcadTable>();
template std::unique_ptr<TdxfObject> Make<TdxfViewport>();

}  // namespace dxf
}  // namespace cadlib
