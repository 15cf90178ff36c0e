{ 正多角: 中心、角数、外接円の半径、最初の頂点の角度を入力して、
  正多角形を直線で描きます。 }
program Polygon;
var
  cx, cy, r, a0, a1, a2: double;
  n, i: integer;
begin
  InitDlg;
  AddLabel(10, 12, 120, 20, '中心 X');
  AddEdit(1, 140, 10, 100, 22, '0');
  AddLabel(10, 42, 120, 20, '中心 Y');
  AddEdit(2, 140, 40, 100, 22, '0');
  AddLabel(10, 72, 120, 20, '角数（3～100）');
  AddEdit(3, 140, 70, 100, 22, '6');
  AddLabel(10, 102, 120, 20, '外接円の半径');
  AddEdit(4, 140, 100, 100, 22, '30');
  AddLabel(10, 132, 120, 20, '頂点の角度');
  AddEdit(5, 140, 130, 100, 22, '90');
  if not ShowDlg(260, 200, '正多角') then
    exit;
  cx := StrToFloat(GetDlgText(1));
  cy := StrToFloat(GetDlgText(2));
  n := StrToInt(GetDlgText(3));
  r := StrToFloat(GetDlgText(4));
  a0 := StrToFloat(GetDlgText(5));
  if (n < 3) or (n > 100) or (r <= 0) then
  begin
    Message('角数か半径の値がおかしい。');
    exit;
  end;
  for i := 0 to n - 1 do
  begin
    a1 := a0 + 360.0 * i / n;
    a2 := a0 + 360.0 * (i + 1) / n;
    Line(cx + r * cos(a1), cy + r * sin(a1), cx + r * cos(a2), cy + r * sin(a2));
  end;
end.
