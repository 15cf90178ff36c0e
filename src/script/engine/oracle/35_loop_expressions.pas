program P35;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
{ Loops whose statements are assignments of plain variables: the engine
  evaluates these without walking their tokens after the first pass. }
var i, j, n, m: Integer;
  w: Word; si: SmallInt; b: Byte;
  x, y: Double;
  p, q: Boolean;

procedure Accumulate(var total: Integer; k: Integer);
var t: Integer;
begin
  t := 0;
  for j := 1 to k do t := t + j * k - (j div 2);
  total := total + t;
end;

function Depth(k: Integer): Integer;
var here: Integer;
begin
  here := k * 3 + 1;
  if k > 0 then here := here + Depth(k - 1);
  Result := here;
end;

begin
  n := 0;
  for i := 1 to 1000 do n := n + i;
  WriteLn(IntToStr(n));
  n := 7;
  for i := 20 downto 1 do n := (n * 3 + i) mod 1000 - -i;
  WriteLn(IntToStr(n));
  m := 0;
  for i := 1 to 50 do m := m + (i shl 2) - (i shr 1) + (i and 5) + (i or 2) - (i xor 9);
  WriteLn(IntToStr(m));
  w := 1; si := -5; b := 3;
  for i := 1 to 10 do w := w + i * 2;
  for i := 1 to 10 do si := si - i + 3;
  for i := 1 to 10 do b := b + 1;
  WriteLn(IntToStr(w) + ' ' + IntToStr(si) + ' ' + IntToStr(b));
  x := 0; y := 1;
  for i := 1 to 20 do x := x + i / 4 + y * 0.5;
  WriteLn(FloatToStr(x));
  for i := 1 to 5 do y := (y + 2) / (i + 1) + (i - 1) * 1.5;
  WriteLn(FloatToStr(y));
  x := 0;
  for i := 1 to 8 do x := x - -i * (2 + 3) / 10;
  WriteLn(FloatToStr(x));
  p := False; q := True;
  for i := 1 to 7 do p := not p and q or (i > 5);
  if p then WriteLn('p') else WriteLn('not p');
  for i := 1 to 6 do q := (i mod 2 = 0) = q;
  if q then WriteLn('q') else WriteLn('not q');
  n := 0;
  for i := 1 to 5 do Accumulate(n, i);
  WriteLn(IntToStr(n));
  WriteLn(IntToStr(Depth(6)));
  n := 0; i := 0;
  while i < 100 do
  begin
    i := i + 3;
    n := n + i * i;
  end;
  WriteLn(IntToStr(n) + ' ' + IntToStr(i));
end.
