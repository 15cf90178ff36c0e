{ 長穴: 中心、長さ（両端の円弧の中心間）、幅、角度を入力して、
  二本の直線と両端の半円で長穴を描きます。 }
program Slot;
var
  cx, cy, len, w, a, r, dx, dy, nx, ny: double;
begin
  InitDlg;
  AddLabel(10, 12, 120, 20, '中心 X');
  AddEdit(1, 140, 10, 100, 22, '0');
  AddLabel(10, 42, 120, 20, '中心 Y');
  AddEdit(2, 140, 40, 100, 22, '0');
  AddLabel(10, 72, 120, 20, '長さ（中心間）');
  AddEdit(3, 140, 70, 100, 22, '40');
  AddLabel(10, 102, 120, 20, '幅');
  AddEdit(4, 140, 100, 100, 22, '10');
  AddLabel(10, 132, 120, 20, '角度');
  AddEdit(5, 140, 130, 100, 22, '0');
  if not ShowDlg(260, 200, '長穴') then
    exit;
  cx := StrToFloat(GetDlgText(1));
  cy := StrToFloat(GetDlgText(2));
  len := StrToFloat(GetDlgText(3));
  w := StrToFloat(GetDlgText(4));
  a := StrToFloat(GetDlgText(5));
  if (w <= 0) or (len < 0) then
  begin
    Message('長さと幅の値がおかしい。');
    exit;
  end;
  r := w / 2;
  dx := len / 2 * cos(a);
  dy := len / 2 * sin(a);
  nx := -r * sin(a);
  ny := r * cos(a);
  Line(cx - dx + nx, cy - dy + ny, cx + dx + nx, cy + dy + ny);
  Line(cx - dx - nx, cy - dy - ny, cx + dx - nx, cy + dy - ny);
  Arc(cx + dx, cy + dy, r, a - 90, a + 90);
  Arc(cx - dx, cy - dy, r, a + 90, a + 270);
end.
