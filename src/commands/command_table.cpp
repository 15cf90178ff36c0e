#include "commands/command_table.h"

#include <array>
#include <string_view>

namespace qz {

namespace {

constexpr CommandEntry kEntries[] = {
    {-59, "G59Button", "WorkOffsetCommand"},
    {-58, "G58Button", "WorkOffsetCommand"},
    {-57, "G57Button", "WorkOffsetCommand"},
    {-56, "G56Button", "WorkOffsetCommand"},
    {-55, "G55Button", "WorkOffsetCommand"},
    {-54, "G54Button", "WorkOffsetCommand"},
    {-6, "SpoideButton", "PickAttributesCommand"},
    {-5, "OriginDummyButton", "LocalOriginCommand"},
    {-4, "ClipPasteButton", "PasteCommand"},
    {-3, "ClipCopyButton", "CopyCommand"},
    {-2, "ClipCutButton", "CutCommand"},
    {-1, "BoxZoomButton", "BoxZoomCommand"},
    {0, "PointButton", "PointCommand"},
    {10, "PointIncButton", "RelativePointCommand"},
    {20, "PointCrossButton", "IntersectionPointCommand"},
    {30, "PointStatButton", "DefinitionPointsCommand"},
    {40, "PointDivButton", "DividePointsCommand"},
    {50, "PointShowButton", "ShowPointsCommand"},
    {60, "PointDelButton", "DeletePointsCommand"},
    {1000, "LineButton", "LineCommand"},
    {1010, "LineHVlButton", "HorizontalVerticalLineCommand"},
    {1020, "LineNextButton", "ContinuousLineCommand"},
    {1030, "LineBoxButton", "RectangleCommand"},
    {1040, "LineAnglButton", "AngleLineCommand"},
    {1050, "LineAnglIncButton", "RelativeAngleLineCommand"},
    {1060, "LineParaButton", "ParallelLineCommand"},
    {1070, "LineCrossButton", "PerpendicularLineCommand"},
    {1080, "LineTouchButton", "TangentLineCommand"},
    {1090, "LineAnglCenterButton", "BisectorLineCommand"},
    {1100, "CenterLineButton", "CentreLineCommand"},
    {1110, "ArcCenterLineButton", "CircleCentreLinesCommand"},
    {1120, "LineEditButton", "MoveLineEndCommand"},
    {1130, "OpenSplineButton", "CurveCommand"},
    {1140, "CloseSplineButton", "CurveCommand"},
    {1150, "SplineEditButton", "EditCurveCommand"},
    {1160, "SplineToLineButton", "CurveToLinesCommand"},
    {1170, "LineBox2Button", "CentreRectangleCommand"},
    {2000, "CircleButton", "CircleCommand"},
    {2010, "CircleTouchButton", "TangentCircleCommand"},
    {2020, "Circle3LButton", "TangentCircle3Command"},
    {2030, "Circle3PButton", "Circle3PointCommand"},
    {2040, "Arc2PButton", "Arc2PointCommand"},
    {2050, "Arc3PButton", "Arc3PointCommand"},
    {2060, "ElipseButton", "EllipseCommand"},
    {2070, "ElipseRotButton", "RotateEllipseCommand"},
    {2080, "Elipse2LineButton", "EllipseToLinesCommand"},
    {2090, "Arc2CircleButton", "ArcToCircleCommand"},
    {2100, "Circle2ArcButton", "CircleToArcCommand"},
    {2110, "Circle2PButton", "Circle2PointCommand"},
    {2120, "CircleMoveButton", "MoveCircleCommand"},
    {2130, "CircleResizeButton", "ChangeRadiusCommand"},
    {2140, "CloudButton", "CloudCommand"},
    {3000, "SymbolButton", "PlaceSymbolCommand"},
    {3010, "SymbolMoveButton", "MoveSymbolCommand"},
    {3020, "SymbolScaleButton", "ScaleSymbolCommand"},
    {3030, "SymbolRotButton", "RotateSymbolCommand"},
    {3040, "SymbolTurn90Button", "TurnSymbolCommand"},
    {3041, "SymbolTurn180Button", "TurnSymbolCommand"},
    {3050, "SymbolReadButton", "PlaceSymbolAtSymbolCommand"},
    {3060, "SymbolAlterButton", "ReplaceSymbolCommand"},
    {3070, "Symbol2DrawButton", "ExplodeSymbolCommand"},
    {3080, "SymbolSaveButton", "RegisterSymbolCommand"},
    {4000, "DimHorizonButton", "DimHorizonCommand"},
    {4010, "DimVerticalButton", "DimVerticalCommand"},
    {4020, "DimDistanceButton", "DimDistanceCommand"},
    {4030, "DimCButton", "DimChamferCommand"},
    {4040, "DimPiButton", "DimDiameterCommand"},
    {4050, "DimPi2Button", "DimDiameterCommand"},
    {4060, "DimRButton", "DimRadiusCommand"},
    {4080, "DimInRButton", "DimRadiusCommand"},
    {4070, "DimREditButton", "ShortenRadiusLeaderCommand"},
    {4090, "DimR2Button", "DimRadiusLeaderCommand"},
    {4100, "DimAnglButton", "DimAngleCommand"},
    {4110, "DimArcLenButton", "DimArcLengthCommand"},
    {4120, "DimPosButton", "DimCoordinateCommand"},
    {4130, "DimRuisinButton", "DimRunningCommand"},
    {4140, "DimBasisButton", "DimBaselineCommand"},
    {4150, "DimAutoButton", "AutoDimensionCommand"},
    {4160, "DimMoveButton", "MoveAnnotationCommand"},
    {5110, "TextMoveButton", "MoveAnnotationCommand"},
    {5400, "KigouMoveButton", "MoveAnnotationCommand"},
    {4170, "DimFitButton", "AlignDimensionsCommand"},
    {4180, "DimAllCenterButton", "CenterAllDimTextsCommand"},
    {4190, "DimFootKillButton", "RemoveExtensionLinesCommand"},
    {4200, "DimEditButton", "EditDimensionCommand"},
    {5000, "TextButton", "NoteCommand"},
    {5010, "ArrowTextButton", "LeaderNoteCommand"},
    {5020, "Arrow1Button", "ArrowCommand"},
    {5030, "Arrow2Button", "TwoSegmentArrowCommand"},
    {5040, "Arrow3Button", "ThreeSegmentArrowCommand"},
    {5050, "BaloonButton", "BalloonCommand"},
    {5060, "BaloonEditButton", "BalloonDiameterCommand"},
    {5070, "KikaKousaButton", "GeometricToleranceCommand"},
    {5080, "TextChengeButton", "ChangeNoteTextCommand"},
    {5090, "TextSizeChengeButton", "ChangeNoteSizeCommand"},
    {5100, "TextAnglChengeButton", "ChangeNoteAngleCommand"},
    {5120, "ArrowChengeButton", "ChangeArrowCommand"},
    {5130, "TextSizeAllChengeButton", "ChangeAllNoteSizesCommand"},
    {5140, "FontChengeButton", "ChangeNoteFontCommand"},
    {5150, "MultiTextButton", "MultiLineNoteCommand"},
    {5210, "Arasa0Button", "RoughnessMarkCommand"},
    {5220, "Arasa1Button", "RoughnessMarkCommand"},
    {5230, "Arasa2Button", "RoughnessMarkCommand"},
    {5240, "Arasa3Button", "RoughnessMarkCommand"},
    {5250, "Arasa4Button", "RoughnessMarkCommand"},
    {5260, "Siage1Button", "FinishMarkCommand"},
    {5270, "Siage2Button", "FinishMarkCommand"},
    {5280, "Siage3Button", "FinishMarkCommand"},
    {5300, "SiageSpoideButton", "PickFinishSpecCommand"},
    {5310, "SiageEditButton", "UpdateFinishSpecCommand"},
    {6000, "AjustButton", "AdjustCommand"},
    {6010, "MultiAjustButton", "MultiAdjustCommand"},
    {6020, "DivisionButton", "BreakCommand"},
    {6030, "EdgeButton", "CornerCommand"},
    {6040, "TrimButton", "TrimCommand"},
    {6050, "ChamferButton", "ChamferCommand"},
    {6060, "RoundButton", "FilletCommand"},
    {6070, "DeleteButton", "DeleteCommand"},
    {6080, "BoxDeleteButton", "BoxDeleteCommand"},
    {6090, "HatchButton", "HatchCommand"},
    {6100, "LineTypeChengeButton", "ChangeLineTypeCommand"},
    {6110, "LineColorChengeButton", "ChangeColorCommand"},
    {6120, "LineTypeSetColorButton", "ChangeColorByLineTypeCommand"},
    {6130, "ColorToColorButton", "ChangeColorByReferenceCommand"},
    {6140, "LineTypeColorChengeButton", "ChangeLineTypeByReferenceCommand"},
    {6150, "SlantChengeButton", "ChangeTextSlantCommand"},
    {6160, "TitleMoveButton", "MoveTitleFrameCommand"},
    {6170, "TitleSaveButton", "RegisterTitleFrame"},
    {6180, "CaptureButton", "ScreenCaptureCommand"},
    {6200, "SetPicButton", "InsertImageCommand"},
    {6210, "MovePicButton", "MoveImageCommand"},
    {6220, "ChangePiclButton", "ChangeImageFileCommand"},
    {6230, "ResizePicButton", "ResizeImageCommand"},
    {6240, "ResizePic2Button", "ScaleImageCommand"},
    {7000, "TrapButton", "TrapCommand"},
    {7010, "TrapFilterButton", "SortTrapCommand"},
    {7020, "ContTrapButton", "ContourTrapCommand"},
    {7030, "TrapChengeButton", "ToggleTrapCommand"},
    {7040, "TrapOffButton", "ReleaseTrapCommand"},
    {7050, "TrapDelButton", "DeleteTrappedCommand"},
    {7060, "TrapLineTypeButton", "TrapLineTypeCommand"},
    {7070, "TrapColorChengeButton", "TrapColorCommand"},
    {7100, "MoveButton", "MoveCommand"},
    {7110, "MoveBaseButton", "BaseMoveCommand"},
    {7120, "MoveRotButton", "RotateCommand"},
    {7130, "MoveMirrButton", "MirrorCommand"},
    {7140, "MoveScaleButton", "ScaleCommand"},
    {7150, "OffsetButton", "OffsetCommand"},
    {7160, "ContOffsetButton", "ContourOffsetCommand"},
    {7170, "ContOffset2Button", "ContourOffsetCornerCommand"},
    {7180, "StretchButton", "StretchCommand"},
    {7190, "SingleCopyButton", "SingleCopyCommand"},
    {7200, "ContCopyButton", "ContourCopyCommand"},
    {7210, "BoxCopyButton", "BoxCopyCommand"},
    {7220, "GridCopyButton", "GridCopyCommand"},
    {7300, "GroupHotButton", "GroupSearchCommand"},
    {7310, "GroupAddButton", "GroupCommand"},
    {7320, "GroupOffButton", "UngroupCommand"},
    {8000, "CaeButton", "ElementInfoCommand"},
    {8010, "DistancecalcButton", "DistanceCommand"},
    {8020, "ContLengthButton", "PerimeterCommand"},
    {8030, "AreaCalcButton", "AreaCommand"},
    {8040, "BalanceButton", "CentroidCommand"},
    {8050, "ContDoctorButton", "RepairContourCommand"},
    {8060, "DuplicationFindButton", "DeleteDuplicatesCommand"},
    {9000, "cutGoButton", "CutStart"},
    {9001, "cutCloseContButton", "CutClosedContourCommand"},
    {9002, "cutOpenButton", "CutOpenContourCommand"},
    {9003, "cutSingleButton", "CutSingleElementCommand"},
    {9004, "cutHoleButton", "CutAutoHoleCommand"},
    {9005, "cutAutoButton", "CutAutoShapeCommand"},
    {9006, "cutAutoAreaButton", "CutSearchAreaCommand"},
    {9007, "cutCoreButton", "CutCorelessCommand"},
    {9008, "cutUpDownButton", "CutUpperLowerShapeCommand"},
    {9009, "cutInitButton", "CutInitialPointCommand"},
    {9010, "cutOufukuButton", "CutReciprocateCommand"},
    {9100, "millGoButton", "MillStart"},
    {9101, "millHandHoleButton", "MillManualHoleCommand"},
    {9102, "millAutoHoleButton", "MillAutoHoleCommand"},
    {9103, "millAutoAreaButton", "MillHoleAreaCommand"},
    {9104, "millContButton", "MillContourCommand"},
    {9105, "millContOfstButton", "MillContourCompCommand"},
    {9106, "millOpenContOfstButton", "MillOpenContourCompCommand"},
    {9107, "millLineContButton", "MillLineCommand"},
    {9108, "millPockButton", "MillPocketCommand"},
    {9110, "millZigzagPockButton", "MillPocketCommand"},
    {9109, "millPock2Button", "MillIslandPocketCommand"},
    {9112, "millOpenContButton", "MillOpenContourCommand"},
    {9113, "millOikomiButton", "MillOikomiCommand"},
    {9114, "millMouseButton", "MillMouseCommand"},
    {9120, "millMountButton", "MillZLevelCommand"},
    {9121, "millOpenMountButton", "MillPartialZLevelCommand"},
};

constexpr std::size_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);
static_assert(kEntryCount == 192);

// The installed state function of each entry (null: the do-nothing one).
std::array<StateFunction, kEntryCount>& Installed() {
  static std::array<StateFunction, kEntryCount> installed{};
  return installed;
}

int IndexOf(std::int32_t number) {
  for (std::size_t i = 0; i < kEntryCount; ++i)
    if (kEntries[i].Number == number) return static_cast<int>(i);
  return -1;
}

}  // namespace

void NoStateFunction(TMDIChild&, int) {}

std::span<const CommandEntry> CommandTable() { return {kEntries, kEntryCount}; }

const CommandEntry* FindCommand(std::int32_t number) {
  const int i = IndexOf(number);
  return i < 0 ? nullptr : &kEntries[i];
}

StateFunction StateFunctionOf(std::int32_t number) {
  const int i = IndexOf(number);
  if (i < 0) return nullptr;
  StateFunction fn = Installed()[static_cast<std::size_t>(i)];
  return fn ? fn : &NoStateFunction;
}

int SetStateFunction(std::string_view functionName, StateFunction fn) {
  int n = 0;
  for (std::size_t i = 0; i < kEntryCount; ++i) {
    if (functionName != kEntries[i].FunctionName) continue;
    Installed()[i] = fn;
    ++n;
  }
  return n;
}

void ResetStateFunctions() { Installed() = {}; }

bool SetStateFunction(std::int32_t number, StateFunction fn) {
  const int i = IndexOf(number);
  if (i < 0) return false;
  Installed()[static_cast<std::size_t>(i)] = fn;
  return true;
}

}  // namespace qz
