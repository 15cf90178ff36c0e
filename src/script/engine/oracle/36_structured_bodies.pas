program P36;
{$mode delphi}{$H+}{$I qzcompat.inc}
uses SysUtils;
{ try, repeat and case standing directly as the statement of for, while,
  if and case, without begin ... end around them. }
var i, n, k: Integer;
function Check(s: string): Boolean;
begin
  WriteLn('check ' + s);
  Result := True;
end;
begin
  for i := 1 to 2 do
    try
      WriteLn('try ' + IntToStr(i));
    finally
      WriteLn('finally ' + IntToStr(i));
    end;
  n := 0;
  for i := 1 to 2 do
    try
      k := 10 div n;
      WriteLn('not reached ' + IntToStr(k));
    except
      WriteLn('caught ' + IntToStr(i));
    end;
  if n = 0 then
    try
      WriteLn('if try');
    except
      WriteLn('not reached');
    end
  else
    WriteLn('else not reached');
  if n = 1 then
    try
      WriteLn('not reached');
    finally
      WriteLn('not reached');
    end
  else
    try
      WriteLn('else try');
    finally
      WriteLn('else finally');
    end;
  for i := 1 to 3 do
    repeat
      n := n + 1;
    until n mod 2 = 0;
  WriteLn(IntToStr(n));
  if True then
    repeat
      n := n - 1;
    until n < 3;
  WriteLn(IntToStr(n));
  if False then
    repeat
      n := 100;
    until Check('never');
  WriteLn(IntToStr(n));
  for i := 1 to 3 do
    case i of
      1: try WriteLn('case try'); finally WriteLn('case finally'); end;
      2: repeat n := n + 10; until n > 20;
    else
      repeat n := n + 1; until True;
    end;
  WriteLn(IntToStr(n));
  n := 0;
  while n < 3 do
    try
      n := n + 1;
    finally
      WriteLn('while ' + IntToStr(n));
    end;
  if n = 3 then
    if n > 5 then WriteLn('no') else
      repeat
        n := n - 1;
      until n = 0;
  WriteLn(IntToStr(n));
  case n of
    0: case n + 1 of
         1: repeat n := n + 5; until n > 4;
       end;
  end;
  WriteLn(IntToStr(n));
end.
