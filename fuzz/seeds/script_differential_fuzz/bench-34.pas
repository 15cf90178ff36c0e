var c: Integer;
procedure Hanoi(k: Integer; var cnt: Integer); begin if k > 0 then begin Hanoi(k - 1, cnt); cnt := cnt + 1; Hanoi(k - 1, cnt); end; end;
begin c := 0; Hanoi(18, c); WriteLn(IntToStr(c)); end.