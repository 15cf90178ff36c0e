#include "commands/draw/symbol_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "files/symbol_file.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"
#include "render/element_preview.h"
#include "render/file_cache.h"
#include "render/rubber_band.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskSymbolName = 0x130010,
  kTextSymbolFileFilter = 0x130020,
  kMsgPlaceBadSymbolFormat = 0x130030,
  kMsgSymbolNotFound = 0x130040,
  kAskSymbolAngle = 0x130050,
  kMsgPlaceAngleOutOfRange = 0x130060,
  kAskSymbolPosition = 0x130070,
  kPickSymbolToMove = 0x130110,
  kAskSymbolDestination = 0x130120,
  kAskSymbolNewScale = 0x130210,
  kPickSymbolToScale = 0x130230,
  kAskSymbolNewAngle = 0x130310,
  kMsgRotateAngleOutOfRange = 0x130320,
  kPickSymbolToRotate = 0x130330,
  kPickSymbolToTurn = 0x130410,
  kPickSymbolAsAnchor = 0x130510,
  kAskSymbolNameAtSymbol = 0x130520,
  kMsgAtSymbolNotFound = 0x130530,
  kMsgAnchorSymbolNotFound = 0x130540,
  kPickSymbolToReplace = 0x130610,
  kAskReplacementSymbolName = 0x130620,
  kMsgReplacementNotFound = 0x130630,
  kMsgReplacedSymbolNotFound = 0x130640,
  kPickSymbolToExplode = 0x130710,
  kMsgSymbolNotOpened = 0x130720,
  kMsgExplodeBadSymbolFormat = 0x130730,
  kAskRegisterOrigin = 0x130810,
  kAskRegisterCorner1 = 0x130820,
  kAskRegisterCorner2 = 0x130830,
  kMsgRegisterNothingInBox = 0x130840,
  kAskRegisterSymbolName = 0x130850,
  kMsgSymbolPathTooLong = 0x130860,
  kConfirmUpdateSymbol = 0x130870,
  kMsgSymbolNotSaved = 0x130880,
};

constexpr std::uint32_t kSymbolPick = PM_SYMBOL;
constexpr std::uint32_t kLayerSymbolPick = PM_CURRENT_LAYER | PM_SYMBOL;
constexpr std::uint32_t kPositionPick = 0x33F;
constexpr std::uint32_t kNameInput = IF_OPEN_FILE | IF_TEXT;
constexpr std::uint32_t kOriginPick = 0x3F;
constexpr double kDegree = 0.017453292519943295;
constexpr double kSampleStep = 0.087;
constexpr int kErase = 17;
constexpr int kHit = 21;

double& g_place_angle = DrawState().symbol.g_place_angle;
double& g_scale = DrawState().symbol.g_scale;
double& g_rotation = DrawState().symbol.g_rotation;
tgDPoint& g_origin = DrawState().symbol.g_origin;
tgDPoint& g_corner1 = DrawState().symbol.g_corner1;
tgDPoint& g_corner2 = DrawState().symbol.g_corner2;

// The current symbol name, which the placing preview draws.
std::string& CurrentSymbolName() { return PlaceSymbolName; }

// A name step: the open-file input of the input box looks in the symbol folder.
void AskSymbolName(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  PrepareInputOpenDialog(Settings().SymbolFolder, GetLangText(kTextSymbolFileFilter, ""), "QS7");
  SetInputMode(w, kSymbolPick, kNameInput);
}

// The name a name step was given: a typed name with ".QS7", a picked
// symbol's file name, or a file chosen in the symbol folder. Other events
// (and a file outside the folder) beep and give nothing.
std::optional<std::string> TakeSymbolName(TMDIChild& w, int event) {
  switch (event) {
    case CE_VALUE:
      if (!w.InputText.empty()) return w.InputText + ".QS7";
      break;
    case CE_PICK:
      if (const tgDrawBase* e = PickedElement(w); e && e->Kind == EK_SYMBOL)
        return w.ElementString(e->Str1);
      break;
    case CE_FILE: {
      const std::string& folder = Settings().SymbolFolder;
      const std::string& path = w.InputText;
      if (!folder.empty() && path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size() + 1)
        return path.substr(folder.size() + 1);
      break;
    }
    default:
      break;
  }
  platform::Beep();
  return std::nullopt;
}

// The bytes of the symbol file `name`; nothing when it cannot be read (or
// the name would leave the symbol folder).
std::optional<std::string> SymbolFileBytes(const std::string& name) {
  const std::optional<std::string> path = SymbolFilePath(name);
  std::string bytes;
  if (!path || !platform::LoadFileBytes(*path, bytes)) return std::nullopt;
  return bytes;
}

bool SymbolFileExists(const std::string& name) {
  const std::optional<std::string> path = SymbolFilePath(name);
  return path && platform::FileExists(*path);
}

bool HasSymbolMagic(const std::string& bytes) {
  return bytes.size() >= kSymbolMagicSize && bytes.compare(0, 11, kSymbolMagicV7) == 0;
}

// The angle of a typed value or a picked line (its direction, turned half a
// turn when the pick was right of it); false (after the message or a beep)
// for anything else.
bool TakeAngle(TMDIChild& w, int event, int rangeMessage, double& angle) {
  if (event == CE_VALUE) {
    if (std::fabs(w.InputNumber) > 360) {
      ShowDrawError(rangeMessage, "角度設定範囲は ±360.0度です。");
      return false;
    }
    angle = w.InputNumber * kDegree;
    return true;
  }
  const tgDrawBase* line = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!line || line->Kind != EK_LINE) {
    platform::Beep();
    return false;
  }
  const LineBody& l = line->Line;
  angle = PseudoAngleToRadian(VectorPseudoAngle(l.X1, l.Y1, l.X2, l.Y2));
  if (!IsLeftOfLine(l.X1, l.Y1, l.X2, l.Y2, w.InputPoint.x, w.InputPoint.y)) angle += M_PI;
  return true;
}

// The picked symbol of a pick step, or -1 after a beep.
int PickedSymbol(TMDIChild& w, int event) {
  const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!e || e->Kind != EK_SYMBOL) {
    platform::Beep();
    return -1;
  }
  return w.PickState;
}

// One undoable change of symbol `index`: erased, changed, drawn again.
template <class Change>
void ChangeSymbol(TMDIChild& w, int index, Change change) {
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, kErase);
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  change(e);
  RedrawElementOf(w, index, e.Color);
  w.Modified = 1;
}

void AskPlacement(TMDIChild& w) {
  ShowPrompt(w, kAskSymbolPosition);
  SetInputMode(w, kPositionPick, kPointInputFlags);
  SetRepeatValue(false, 0);
  RubberSymbol(w, w.InputPoint.x, w.InputPoint.y, g_place_angle, 1.0, RB_START | RB_DRAW);
  Step() = 4;
}

// Symbol file names compare without regard to the case of ASCII letters.
bool SameName(const std::string& a, const std::string& b) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  auto lead = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // A double-byte character is compared as it is: its second byte may
    // be that of a letter ("ヂ" is 0x83 0x61) without being one.
    if (lead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool PageShown(const TMDIChild& w, int page) {
  return page >= 0 && page < static_cast<int>(w.Pages.size()) &&
         w.Pages[static_cast<std::size_t>(page)].Shown != 0;
}

// Whether a line, circle, arc or text lies (partly) inside the window.
bool InRegisterWindow(const tgDrawBase& e, const TClipRect& rect) {
  auto sampled = [&rect](const ArcBody& a, double from, double to) {
    for (double t = from; t < to; t += kSampleStep)
      if (RectOutcode(rect, a.Cx + a.R * std::cos(t), a.Cy + a.R * std::sin(t)) == 0) return true;
    return false;
  };
  switch (e.Kind) {
    case EK_LINE:
      return e.LineType != 6 && SegmentTouchesRect(rect, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2);
    case EK_CIRCLE:
      return e.LineType != 6 && sampled(e.Arc, 0, kTwoPi);
    case EK_ARC:
      return e.LineType != 6 && sampled(e.Arc, e.Arc.StartAngle, e.Arc.EndAngle);
    case EK_TEXT:
      return RectOutcode(rect, e.Text.X, e.Text.Y) == 0;
    default:
      return false;
  }
}

// The step after both corners of 3080: the elements inside are marked and
// written to a symbol file the user names.
void Register(TMDIChild& w) {
  const TClipRect rect = {g_corner1.x, g_corner2.y, g_corner2.x, g_corner1.y};
  std::vector<int> chosen;
  for (int i = 0; i < w.ElementCount; ++i) {
    tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    e.WorkMark = 0;
    if (!e.Shown || w.IsDeleted(i) || e.Page != w.CurrentPage || !InRegisterWindow(e, rect)) continue;
    e.WorkMark = 1;
    chosen.push_back(i);
    RedrawElementOf(w, i, kHit);
  }
  if (chosen.empty()) {
    ShowDrawError(kMsgRegisterNothingInBox, "指定範囲に対象要素がありません。");
    return;
  }
  ShowPrompt(w, kAskRegisterSymbolName);
  platform::SaveDialog dialog(nullptr);
  dialog.FileName = "";
  dialog.InitialDir = Settings().SymbolFolder;
  dialog.Filter = GetLangText(kTextSymbolFileFilter, "");
  dialog.DefaultExt = "QS7";
  auto restore = [&w, &chosen] {
    for (int i : chosen) RedrawElementOf(w, i, w.Elements[static_cast<std::size_t>(i)].Color);
  };
  if (!dialog.Execute()) {
    restore();
    CommandStep(w, CE_START);
    return;
  }
  const std::string path = dialog.FileName;
  if (path.size() >= 128) {
    ShowDrawError(kMsgSymbolPathTooLong, "シンボルのパスが長すぎます。");
    return;
  }
  if (platform::FileExists(path) &&
      platform::MessageBox(path, GetLangText(kConfirmUpdateSymbol, "シンボル更新しますか！"),
                           platform::MB_OKCANCEL) != platform::IDOK)
    return;
  if (!WriteSymbolV7(w, chosen, g_origin.x, g_origin.y, path)) {
    // A read-only folder or a full disk: said, and the step stays for
    // another try.
    restore();
    ShowDrawError(kMsgSymbolNotSaved, "シンボルを保存できませんでした。");
    ShowPrompt(w, kAskRegisterCorner2);
    return;
  }
  ClearFileCache();  // symbols of this name are drawn from the new file
  restore();
  CommandStep(w, CE_START);
}

// The first step of the commands that work on every symbol of a picked one's name: that
// name becomes the current symbol name and the other symbol's name is asked with `prompt`.
// False after the beep of a pick that is no symbol.
bool TakeSourceSymbol(TMDIChild& w, int event, int prompt) {
  const int index = PickedSymbol(w, event);
  if (index < 0) return false;
  CurrentSymbolName() = w.ElementString(w.Elements[static_cast<std::size_t>(index)].Str1);
  AskSymbolName(w, prompt);
  return true;
}

// TakeSymbolName() for a symbol file that must be there; a missing one shows `notFound`
// and gives nothing.
std::optional<std::string> TakeExistingSymbolName(TMDIChild& w, int event, int notFound) {
  std::optional<std::string> name = TakeSymbolName(w, event);
  if (name && !SymbolFileExists(*name)) {
    ShowDrawError(notFound, "指定シンボルが検索できません。");
    return std::nullopt;
  }
  return name;
}

}  // namespace

double& SymbolPlaceAngle() { return g_place_angle; }
double& SymbolScale() { return g_scale; }
double& SymbolRotation() { return g_rotation; }

void PlaceSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskSymbolName(w, kAskSymbolName);
      Step() = 1;
      return;
    case 1: {
      const std::optional<std::string> name = TakeSymbolName(w, event);
      if (!name) return;
      CurrentSymbolName() = *name;
      const std::optional<std::string> bytes = SymbolFileBytes(*name);
      if (!bytes) {
        ShowDrawError(kMsgSymbolNotFound, "指定シンボルが見つかりません。");
        return;
      }
      if (!HasSymbolMagic(*bytes)) {
        ShowDrawError(kMsgPlaceBadSymbolFormat, "シンボルのファイル形式が違います。");
        return;
      }
      [[fallthrough]];
    }
    case 2:
      // A quick-symbol button starts here with its symbol chosen.
      if (event == CE_RESTART && !QuickSymbolButtonName().empty())
        CurrentSymbolName() = QuickSymbolButtonName();
      ShowPrompt(w, kAskSymbolAngle);
      SetInputMode(w, PM_LINE, IF_NUMBER);
      SetRepeatValue(true, g_place_angle / kDegree);
      Step() = 3;
      return;
    case 3:
      if (!TakeAngle(w, event, kMsgPlaceAngleOutOfRange, g_place_angle)) return;
      AskPlacement(w);
      return;
    case 4: {
      tgDPoint p{};
      if (!TakePoint(w, event, p)) return;
      EraseRubberBand(w);
      RecordSingle(w, w.AddSymbol(p.x, p.y, g_place_angle, 1.0, CurrentSymbolName(), 1));
      AskPlacement(w);
      return;
    }
    default:
      return;
  }
}

void MoveSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickSymbolToMove);
      SetInputMode(w, kLayerSymbolPick, 0);
      Step() = 1;
      return;
    case 1: {
      const int index = PickedSymbol(w, event);
      if (index < 0) return;
      w.MovingElement = index;
      ShowPrompt(w, kAskSymbolDestination);
      RedrawElementOf(w, index, kErase);
      SetInputMode(w, kPositionPick, kPointInputFlags);
      RubberSymbolMove(w, w.InputPoint.x, w.InputPoint.y, index, RB_START | RB_DRAW);
      Step() = 2;
      return;
    }
    case 2: {
      const int index = w.MovingElement;
      if (index < 0 || index >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      tgDPoint p{};
      if (event == CE_VALUE || !TakePoint(w, event, p)) {
        if (event == CE_VALUE) platform::Beep();
        return;
      }
      if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
      EraseRubberBand(w);
      tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
      e.Symbol.X = p.x;
      e.Symbol.Y = p.y;
      RedrawElementOf(w, index, e.Color);
      w.Modified = 1;
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ScaleSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskSymbolNewScale);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, g_scale);
      Step() = 1;
      return;
    case 1: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double s = std::fabs(w.InputNumber);
      if (s < 0.01 || s > 100) {
        ShowErrorText(platform::Jp("倍率設定範囲は 0.01～100 倍です。"));
        return;
      }
      g_scale = s;
      SetRepeatValue(false, 0);
      ShowPrompt(w, kPickSymbolToScale);
      SetInputMode(w, kLayerSymbolPick, 0);
      Step() = 2;
      return;
    }
    case 2: {
      const int index = PickedSymbol(w, event);
      if (index >= 0) ChangeSymbol(w, index, [](tgDrawBase& e) { e.Symbol.Scale = g_scale; });
      return;
    }
    default:
      return;
  }
}

void RotateSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskSymbolNewAngle);
      SetInputMode(w, PM_LINE, IF_NUMBER);
      SetRepeatValue(true, g_rotation / kDegree);
      Step() = 1;
      return;
    case 1:
      if (!TakeAngle(w, event, kMsgRotateAngleOutOfRange, g_rotation)) return;
      SetRepeatValue(false, 0);
      ShowPrompt(w, kPickSymbolToRotate);
      SetInputMode(w, kLayerSymbolPick, 0);
      Step() = 2;
      return;
    case 2: {
      const int index = PickedSymbol(w, event);
      if (index >= 0) ChangeSymbol(w, index, [](tgDrawBase& e) { e.Symbol.Angle = g_rotation; });
      return;
    }
    default:
      return;
  }
}

void TurnSymbolCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kPickSymbolToTurn);
    SetInputMode(w, kLayerSymbolPick, IF_NUMBER);
    Step() = 1;
    return;
  }
  const int index = PickedSymbol(w, event);
  if (index < 0) return;
  const double turn = MainState().CurrentCommand == 3041 ? M_PI : 1.5707963267948966;
  ChangeSymbol(w, index, [turn](tgDrawBase& e) {
    double a = e.Symbol.Angle + turn;
    if (a > kTwoPi) a -= kTwoPi;
    if (std::fabs(a) < 0.00005 || a == kTwoPi) a = 0;
    e.Symbol.Angle = a;
  });
}

void PlaceSymbolAtSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickSymbolAsAnchor);
      SetInputMode(w, kSymbolPick, IF_NUMBER);
      Step() = 1;
      return;
    case 1:
      if (!TakeSourceSymbol(w, event, kAskSymbolNameAtSymbol)) return;
      Step() = 2;
      return;
    case 2: {
      const std::optional<std::string> name = TakeExistingSymbolName(w, event, kMsgAtSymbolNotFound);
      if (!name) return;
      const std::string source = CurrentSymbolName();
      const int existing = w.ElementCount;
      int placed = 0;
      for (int i = 0; i < existing; ++i) {
        const tgDrawBase e = w.Elements[static_cast<std::size_t>(i)];
        if (e.Kind != EK_SYMBOL || w.IsDeleted(i) || !e.Shown ||
            !SameName(w.ElementString(e.Str1), source) || !PageShown(w, e.Page))
          continue;
        RecordSingle(w, w.AddSymbol(e.Symbol.X, e.Symbol.Y, 0.0, 1.0, *name, 1));
        ++placed;
      }
      if (placed == 0) ShowDrawError(kMsgAnchorSymbolNotFound, "引用するシンボルが検索できません。");
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ReplaceSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickSymbolToReplace);
      SetInputMode(w, kLayerSymbolPick, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeSourceSymbol(w, event, kAskReplacementSymbolName)) return;
      Step() = 2;
      return;
    case 2: {
      const std::optional<std::string> name = TakeExistingSymbolName(w, event, kMsgReplacementNotFound);
      if (!name) return;
      const std::string source = CurrentSymbolName();
      bool any = false, recorded = false;
      for (int i = 0; i < w.ElementCount; ++i) {
        tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        if (e.Kind != EK_SYMBOL || w.IsDeleted(i) || e.Page != w.CurrentPage || e.Layer != w.CurrentLayer ||
            !SameName(w.ElementString(e.Str1), source))
          continue;
        any = true;
        recorded = w.PushUndo(UO_BATCH_CHANGED, i) || recorded;
        RedrawElementOf(w, i, kErase);
        w.Elements[static_cast<std::size_t>(i)].Str1 = w.AppendString(*name);
        RedrawElementOf(w, i, w.Elements[static_cast<std::size_t>(i)].Color);
      }
      if (recorded) w.EndUndoStep();
      if (any) w.Modified = 1;
      else ShowDrawError(kMsgReplacedSymbolNotFound, "置換するシンボルが検索できません。");
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ExplodeSymbolCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kPickSymbolToExplode);
    SetInputMode(w, kLayerSymbolPick, 0);
    Step() = 1;
    return;
  }
  const int index = PickedSymbol(w, event);
  if (index < 0) return;
  const tgDrawBase symbol = w.Elements[static_cast<std::size_t>(index)];
  const std::optional<std::string> bytes = SymbolFileBytes(w.ElementString(symbol.Str1));
  if (!bytes) {
    ShowDrawError(kMsgSymbolNotOpened, "指定シンボルがオープンできません。");
    return;
  }
  std::vector<SymbolItem> items;
  if (!ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
                       SymbolFormat::V7, items)) {
    ShowDrawError(kMsgExplodeBadSymbolFormat, "シンボルのファイル形式が違います。");
    return;
  }
  if (w.PushUndo(UO_DELETED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, kErase);
  w.SetDeleted(index, true);

  const double X = symbol.Symbol.X, Y = symbol.Symbol.Y, a = symbol.Symbol.Angle,
               s = symbol.Symbol.Scale;
  const double ca = std::cos(a), sa = std::sin(a);
  auto place = [&](double u, double v) {
    if (a == 0) return tgDPoint{X + s * u, Y + s * v};
    return tgDPoint{X + s * (u * ca - v * sa), Y + s * (u * sa + v * ca)};
  };
  const int setting = Settings().SymbolColor;
  const double dimScale = w.Pages.empty() || w.CurrentPage < 0 ||
                                  w.CurrentPage >= static_cast<int>(w.Pages.size())
                              ? 1.0
                              : w.Pages[static_cast<std::size_t>(w.CurrentPage)].DimScale;
  bool batch = false;
  for (const SymbolItem& it : items) {
    const int pen = setting <= 0 ? it.Color : setting - 1;
    const tgDPoint p = place(it.D[0], it.D[1]);
    int added = -1;
    switch (it.Kind) {
      case EK_LINE: {
        const tgDPoint q = place(it.D[2], it.D[3]);
        added = w.AddLine(pen, it.LineType, it.Width, p.x, p.y, q.x, q.y, 1);
        break;
      }
      case EK_CIRCLE:
        added = w.AddCircle(pen, it.LineType, it.Width, p.x, p.y, s * it.D[2], 1);
        break;
      case EK_ARC: {
        double from = it.D[3] + a, to = it.D[4] + a;
        if (from < -kTwoPi) {
          from += kTwoPi;
          to += kTwoPi;
        } else if (to > kTwoPi) {
          from -= kTwoPi;
          to -= kTwoPi;
        }
        added = w.AddArc(pen, it.LineType, it.Width, p.x, p.y, s * it.D[2], from, to, 1);
        break;
      }
      case EK_TEXT: {
        const double size = s * it.D[3] / (dimScale > 0 ? dimScale : 1.0);
        const int text = w.AddText(pen, p.x, p.y, it.D[2] + a, size, it.Text,
                                   MainState().FontComboBoxValue, it.Slant, 1);
        RecordSingle(w, text);
        continue;
      }
      default:
        continue;
    }
    if (added >= 0) batch = w.PushUndo(UO_BATCH_ADDED, added) || batch;
  }
  if (batch) w.EndUndoStep();
  w.Modified = 1;
  CommandStep(w, CE_START);
}

void RegisterSymbolCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskRegisterOrigin);
      SetInputMode(w, kOriginPick, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (event == CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      if (!TakePoint(w, event, g_origin)) return;
      ShowPrompt(w, kAskRegisterCorner1);
      Step() = 2;
      return;
    case 2:
      if (!TakePoint(w, event, g_corner1)) return;
      ShowPrompt(w, kAskRegisterCorner2);
      RubberBox(w, g_corner1.x, g_corner1.y, RB_START | RB_DRAW);
      Step() = 3;
      return;
    case 3: {
      tgDPoint c2{};
      if (!TakePoint(w, event, c2)) return;
      if (PointDistance(g_corner1.x, g_corner1.y, c2.x, c2.y) < 0.0001) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      g_corner2 = {std::max(g_corner1.x, c2.x), std::max(g_corner1.y, c2.y)};
      g_corner1 = {std::min(g_corner1.x, c2.x), std::min(g_corner1.y, c2.y)};
      Register(w);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
