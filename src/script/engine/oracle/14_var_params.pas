program P14;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;
procedure Append(var s: string; n: Integer);
begin
  s := s + IntToStr(n);
end;
var x, y: Integer; s: string;
begin
  x := 1; y := 2;
  Swap(x, y);
  WriteLn(IntToStr(x) + IntToStr(y));
  s := 'n';
  Append(s, 4); Append(s, 2);
  WriteLn(s);
end.
