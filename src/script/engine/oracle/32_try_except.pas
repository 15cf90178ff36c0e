program P32;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
var a, b, c: Integer;
begin
  a := 10; b := 0;
  try
    c := a div b;
    WriteLn('not reached');
  except
    WriteLn('division failed');
  end;
  b := 3;
  try
    c := a div b;
    WriteLn(IntToStr(c));
  finally
    WriteLn('finally ran');
  end;
end.
