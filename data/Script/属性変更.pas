{ 属性変更: 選択マークの付いた要素の線種、ペン番号（1～16）、
  線幅（0～3）をまとめて変えます。 }
program ChangeAttributes;
var
  id, count, lt, pen, w: integer;
begin
  InitDlg;
  AddLabel(10, 12, 150, 20, '線種（0～5）');
  AddEdit(1, 170, 10, 60, 22, '0');
  AddLabel(10, 42, 150, 20, 'ペン番号（1～16）');
  AddEdit(2, 170, 40, 60, 22, '1');
  AddLabel(10, 72, 150, 20, '線幅（0～3）');
  AddEdit(3, 170, 70, 60, 22, '0');
  if not ShowDlg(250, 140, '属性変更') then
    exit;
  lt := StrToInt(GetDlgText(1));
  pen := StrToInt(GetDlgText(2));
  w := StrToInt(GetDlgText(3));
  if (lt < 0) or (lt > 5) or (pen < 1) or (pen > 16) or (w < 0) or (w > 3) then
  begin
    Message('属性の値がおかしい。');
    exit;
  end;
  count := 0;
  id := FindTrapFirst;
  while id >= 0 do
  begin
    SetAttrib(id, lt, pen, w);
    count := count + 1;
    id := FindTrapNext;
  end;
  if count = 0 then
    Message('選択マークの付いた要素がありません。')
  else
    Message(IntToStr(count) + ' 要素の属性を変更しました。');
end.
