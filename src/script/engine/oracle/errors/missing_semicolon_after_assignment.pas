program E3;
{$mode delphi}{$H+}
var n, m: Integer;
begin
  n := 1 + 2
  m := n;
  WriteLn(m);
end.
