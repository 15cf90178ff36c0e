{ 扇形: 中心、半径、開始角と終了角を入力して、
  円弧と中心からの二本の直線で扇形を描きます。 }
program Sector;
var
  cx, cy, r, sa, ea: double;
begin
  InitDlg;
  AddLabel(10, 12, 120, 20, '中心 X');
  AddEdit(1, 140, 10, 100, 22, '0');
  AddLabel(10, 42, 120, 20, '中心 Y');
  AddEdit(2, 140, 40, 100, 22, '0');
  AddLabel(10, 72, 120, 20, '半径');
  AddEdit(3, 140, 70, 100, 22, '40');
  AddLabel(10, 102, 120, 20, '開始角');
  AddEdit(4, 140, 100, 100, 22, '0');
  AddLabel(10, 132, 120, 20, '終了角');
  AddEdit(5, 140, 130, 100, 22, '60');
  if not ShowDlg(260, 200, '扇形') then
    exit;
  cx := StrToFloat(GetDlgText(1));
  cy := StrToFloat(GetDlgText(2));
  r := StrToFloat(GetDlgText(3));
  sa := StrToFloat(GetDlgText(4));
  ea := StrToFloat(GetDlgText(5));
  if r <= 0 then
  begin
    Message('半径の値がおかしい。');
    exit;
  end;
  Arc(cx, cy, r, sa, ea);
  Line(cx, cy, cx + r * cos(sa), cy + r * sin(sa));
  Line(cx, cy, cx + r * cos(ea), cy + r * sin(ea));
end.
