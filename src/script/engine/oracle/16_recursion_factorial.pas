program P16;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;
var i: Integer;
begin
  for i := 1 to 10 do WriteLn(IntToStr(Fact(i)));
end.
