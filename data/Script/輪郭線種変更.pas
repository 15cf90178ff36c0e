{ 輪郭線種変更: 選択マークの付いた要素（なければクリックした輪郭）の
  線種を入力した線種（0 実線、1 破線、2 点線、3 一点鎖線、4 二点鎖線、
  5 三点鎖線）に変えます。 }
program ContourLineType;
var
  id, n, r, count, lt, i, k: integer;
  v1, v2, v3, v4, v5: double;
begin
  lt := 3;
  if not InputInt('線種（0～5）を入力して下さい', lt) then
    exit;
  if (lt < 0) or (lt > 5) then
  begin
    Message('線種の値がおかしい。');
    exit;
  end;
  count := 0;
  id := FindTrapFirst;
  while id >= 0 do
  begin
    SetLineType(id, lt);
    count := count + 1;
    id := FindTrapNext;
  end;
  if count = 0 then
  begin
    { 選択がなければ輪郭をクリックしてもらう }
    Message('輪郭要素を選択して下さい');
    n := 0;
    r := ContSeek(n);
    if r = 0 then
      exit;
    for i := 0 to n - 1 do
    begin
      id := ContInfo(i, k, v1, v2, v3, v4, v5);
      if id >= 0 then
        SetLineType(id, lt);
    end;
    count := n;
  end;
  Message(IntToStr(count) + ' 要素の線種を変更しました。');
end.
