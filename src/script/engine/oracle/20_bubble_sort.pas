program P20;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var a: array of Integer; i, j, t: Integer; s: string;
begin
  SetArrayLength(a, 8);
  a[0] := 5; a[1] := 3; a[2] := 9; a[3] := 1; a[4] := 7; a[5] := 2; a[6] := 8; a[7] := 4;
  for i := 0 to 6 do
    for j := 0 to 6 - i do
      if a[j] > a[j + 1] then
      begin
        t := a[j]; a[j] := a[j + 1]; a[j + 1] := t;
      end;
  s := '';
  for i := 0 to 7 do s := s + IntToStr(a[i]);
  WriteLn(s);
end.
