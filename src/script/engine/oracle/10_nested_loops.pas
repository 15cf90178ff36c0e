program P10;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i, j, count: Integer;
begin
  count := 0;
  for i := 1 to 20 do
    for j := i to 20 do
      if (i * j) mod 7 = 0 then count := count + 1;
  WriteLn(IntToStr(count));
end.
