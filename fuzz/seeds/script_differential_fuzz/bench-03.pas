var i: Integer; s: string; c: Char;
begin s := ''; c := 'z'; for i := 1 to 50 do s := s + c; WriteLn(IntToStr(Length(s))); end.