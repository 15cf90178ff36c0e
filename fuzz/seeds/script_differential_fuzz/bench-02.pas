var i: Integer; s, t: string;
begin s := ''; t := 'ab'; for i := 1 to 50 do s := s + t; WriteLn(IntToStr(Length(s))); end.