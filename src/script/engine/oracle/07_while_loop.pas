program P07;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var n, steps: Integer;
begin
  n := 27; steps := 0;
  while n <> 1 do
  begin
    if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;
    steps := steps + 1;
  end;
  WriteLn(IntToStr(steps));
end.
