program P19;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var a: array of Integer; i, sum: Integer;
begin
  SetArrayLength(a, 10);
  for i := 0 to GetArrayLength(a) - 1 do a[i] := i * i;
  sum := 0;
  for i := 0 to High(a) do sum := sum + a[i];
  WriteLn(IntToStr(sum));
  WriteLn(IntToStr(a[3]) + ' ' + IntToStr(a[9]));
end.
