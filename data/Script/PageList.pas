{ PageList: 図面のページを番号、名前、要素数の一覧にしてエディタに書きます。
  表示中のページは元に戻します。 }
program PageList;
var
  i, cur, n, id: integer;
begin
  cur := GetActivePage;
  InitEditor('PAGELIST.TXT');
  Writeln('No.  ページ名');
  for i := 0 to GetPageMax - 1 do
  begin
    ActivePage(i);
    n := 0;
    id := FindFirst;
    while id >= 0 do
    begin
      n := n + 1;
      id := FindNext;
    end;
    Writeln(IntToStrF('%3d', i + 1) + '  ' + GetPageName + '  (' + IntToStr(n) + ')');
  end;
  ActivePage(cur);
end.
