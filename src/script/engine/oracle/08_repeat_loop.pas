program P08;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var i, sum: Integer;
begin
  i := 0; sum := 0;
  repeat
    i := i + 1;
    sum := sum + i * i;
  until sum > 1000;
  WriteLn(IntToStr(i) + ' ' + IntToStr(sum));
end.
