var i: Integer; s, t: string;
begin s := ''; t := 'abcdef'; for i := 1 to 50 do s := s + Copy(t, 2, 3); WriteLn(IntToStr(Length(s))); end.