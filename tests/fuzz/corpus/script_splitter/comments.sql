SELECT 10//* c */2 FROM R;
  // comment; line
DROP TABLE A -- x;
;
