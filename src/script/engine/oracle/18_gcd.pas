program P18;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function Gcd(a, b: Integer): Integer;
begin
  if b = 0 then Result := a else Result := Gcd(b, a mod b);
end;
begin
  WriteLn(IntToStr(Gcd(1071, 462)));
  WriteLn(IntToStr(Gcd(270, 192)));
end.
