program E5;
{$mode delphi}{$H+}
var n: Integer;
begin
  n := 2;
  case n
    1: WriteLn('one');
  end;
end.
