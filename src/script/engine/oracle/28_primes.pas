program P28;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var n, d, count: Integer; prime: Boolean; s: string;
begin
  count := 0; s := '';
  for n := 2 to 60 do
  begin
    prime := True;
    d := 2;
    while d * d <= n do
    begin
      if n mod d = 0 then prime := False;
      d := d + 1;
    end;
    if prime then
    begin
      count := count + 1;
      s := s + IntToStr(n) + ' ';
    end;
  end;
  WriteLn(s);
  WriteLn(IntToStr(count));
end.
