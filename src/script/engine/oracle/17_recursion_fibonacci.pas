program P17;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
function Fib(n: Integer): Integer;
begin
  if n < 2 then Fib := n else Fib := Fib(n - 1) + Fib(n - 2);
end;
begin
  WriteLn(IntToStr(Fib(20)));
end.
