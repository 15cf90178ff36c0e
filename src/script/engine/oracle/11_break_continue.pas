program P11;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i, sum: Integer;
begin
  sum := 0;
  for i := 1 to 100 do
  begin
    if i mod 2 = 0 then continue;
    if i > 15 then break;
    sum := sum + i;
  end;
  WriteLn(IntToStr(sum));
  i := 0;
  while True do
  begin
    i := i + 1;
    if i >= 7 then break;
  end;
  WriteLn(IntToStr(i));
end.
