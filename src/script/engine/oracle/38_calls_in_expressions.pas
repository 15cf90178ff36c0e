program P38;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
{ Functions called inside expressions, once per pass of a loop: several
  arguments of several kinds, real and boolean results, exit, a function
  calling itself, a function with its own variables, a counter the
  functions keep (not read in the same expression). }
var calls, i, n: Integer; x: Double; p: Boolean;
function Step(k: Integer): Integer;
begin
  calls := calls + 1;
  Result := k mod 7;
end;
function Mix(k: Integer; y: Double; q: Boolean; m: Integer): Double;
begin
  calls := calls + 1;
  if q then Result := y / 4 + m else Result := y * 2 - k;
end;
function Over(k, lim: Integer): Boolean;
begin
  calls := calls + 1;
  Result := k * 3 > lim;
end;
function Early(k: Integer): Integer;
begin
  Result := 5;
  if k mod 4 = 0 then exit;
  if k > 10 then Exit(k * 2);
  Result := Result + k;
end;
function Sum(k: Integer): Integer;
begin
  if k <= 0 then Result := 0 else Result := k + Sum(k - 1);
end;
function Halves(k: Integer): Integer;
var j, c: Integer;
begin
  j := k;
  c := 0;
  while j > 1 do
  begin
    j := j div 2;
    c := c + 1;
  end;
  Result := c * 10 + j;
end;
begin
  calls := 0;
  n := 0;
  for i := 1 to 1000 do n := n + Step(i);
  WriteLn(IntToStr(n));
  x := 0;
  for i := 1 to 40 do x := x + Mix(i, i * 1.5, i mod 3 = 0, i div 2) * 0.5;
  WriteLn(FloatToStr(x));
  p := False;
  for i := 1 to 9 do p := Over(i, 20) xor p;
  if p then WriteLn('odd') else WriteLn('even');
  n := 0;
  for i := 1 to 30 do n := n + Early(i) * 2 - Sum(i mod 6) + Halves(i);
  WriteLn(IntToStr(n));
  i := 0;
  n := 1;
  while i < 12 do
  begin
    n := (n * 3 + Step(i + n)) mod 1000;
    i := i + 1;
  end;
  WriteLn(IntToStr(n) + ' ' + IntToStr(calls));
end.
