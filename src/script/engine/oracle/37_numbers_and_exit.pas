program P37;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
{ Signed exponents, whole numbers past 32 bits, and Exit with a value. }
var d: Double;
function Half(x: Integer): Integer;
begin
  Result := -1;
  if x mod 2 = 0 then Exit(x div 2);
  Result := 0;
end;
function Name(x: Integer): string;
begin
  Exit('n' + IntToStr(x));
  Result := 'not reached';
end;
function Sign(x: Double): Integer;
begin
  if x < 0 then
    Exit(-1)
  else if x > 0 then
    Exit(1);
  Result := 0;
end;
begin
  d := 1.5e-7;
  WriteLn(FloatToStr(d));
  d := 2.5E+3;
  WriteLn(FloatToStr(d));
  d := 1e2 + 1E-2;
  WriteLn(FloatToStr(d));
  d := 4294967296;
  WriteLn(FloatToStr(d));
  d := 10000000000 / 4;
  WriteLn(FloatToStr(d));
  d := 2147483647;
  WriteLn(FloatToStr(d + 1));
  WriteLn(IntToStr(Half(8)));
  WriteLn(IntToStr(Half(7)));
  WriteLn(Name(3));
  WriteLn(IntToStr(Sign(-2.5)) + IntToStr(Sign(0)) + IntToStr(Sign(1e-300)));
end.
