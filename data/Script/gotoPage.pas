{ gotoPage: 入力した番号（1 から）のページを表示します。 }
program GotoPage;
var
  n: integer;
begin
  n := GetActivePage + 1;
  if not InputInt('ページ番号（1～' + IntToStr(GetPageMax) + '）を入力して下さい', n) then
    exit;
  if (n < 1) or (n > GetPageMax) then
  begin
    Message('そのページはありません。');
    exit;
  end;
  ActivePage(n - 1);
end.
