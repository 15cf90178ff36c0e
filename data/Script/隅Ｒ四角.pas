{ 隅Ｒ四角: 左下の角、幅、高さ、隅の半径を入力して、
  四隅を円弧で丸めた四角形を描きます。 }
program RoundRect;
var
  x, y, w, h, r: double;
begin
  InitDlg;
  AddLabel(10, 12, 120, 20, '左下 X');
  AddEdit(1, 140, 10, 100, 22, '0');
  AddLabel(10, 42, 120, 20, '左下 Y');
  AddEdit(2, 140, 40, 100, 22, '0');
  AddLabel(10, 72, 120, 20, '幅');
  AddEdit(3, 140, 70, 100, 22, '60');
  AddLabel(10, 102, 120, 20, '高さ');
  AddEdit(4, 140, 100, 100, 22, '40');
  AddLabel(10, 132, 120, 20, '隅Ｒ');
  AddEdit(5, 140, 130, 100, 22, '5');
  if not ShowDlg(260, 200, '隅Ｒ四角') then
    exit;
  x := StrToFloat(GetDlgText(1));
  y := StrToFloat(GetDlgText(2));
  w := StrToFloat(GetDlgText(3));
  h := StrToFloat(GetDlgText(4));
  r := StrToFloat(GetDlgText(5));
  if (w <= 0) or (h <= 0) or (r <= 0) or (2 * r > w) or (2 * r > h) then
  begin
    Message('幅、高さ、隅Ｒの値がおかしい。');
    exit;
  end;
  Line(x + r, y, x + w - r, y);
  Line(x + w, y + r, x + w, y + h - r);
  Line(x + w - r, y + h, x + r, y + h);
  Line(x, y + h - r, x, y + r);
  Arc(x + w - r, y + r, r, 270, 360);
  Arc(x + w - r, y + h - r, r, 0, 90);
  Arc(x + r, y + h - r, r, 90, 180);
  Arc(x + r, y + r, r, 180, 270);
end.
