{ 注記右寄せ: 文字列の右端を入力した点にそろえて注記を置きます。
  文字幅は半角が文字高さの半分、全角が文字高さと同じとして計算します。 }
program RightText;
var
  s: string;
  x, y, size: double;
begin
  InitDlg;
  AddLabel(10, 12, 120, 20, '文字列');
  AddEdit(1, 140, 10, 160, 22, '');
  AddLabel(10, 42, 120, 20, '右端 X');
  AddEdit(2, 140, 40, 100, 22, '100');
  AddLabel(10, 72, 120, 20, '右端 Y');
  AddEdit(3, 140, 70, 100, 22, '10');
  AddLabel(10, 102, 120, 20, '文字高さ');
  AddEdit(4, 140, 100, 100, 22, '3.5');
  if not ShowDlg(320, 170, '注記右寄せ') then
    exit;
  s := GetDlgText(1);
  x := StrToFloat(GetDlgText(2));
  y := StrToFloat(GetDlgText(3));
  size := StrToFloat(GetDlgText(4));
  if (Length(s) = 0) or (size <= 0) then
  begin
    Message('文字列か文字高さがおかしい。');
    exit;
  end;
  Text(x - Length(s) * size / 2, y, 0, size, s);
end.
